#pragma once

#include <benchmark/benchmark.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

// The console report, keeping every run's counters by benchmark and size (the medians, where
// repetitions were run), for a summary table printed at the end by a derived reporter.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    CollectingReporter();

    void ReportRuns(const std::vector<Run>& runs) override;

protected:
    static constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

    // The counter name of the run of benchmark at size (e.g. "BM_LoadData", "5000"), or NaN
    // when that run is missing (filtered out, or failed).
    double Counter(const std::string& benchmark, const char* size, const char* name) const;
    std::vector<std::string> Benchmarks() const;

    static bool Present(double value);
    // value with decimals, or "-" when it is missing.
    static std::string Cell(double value, int decimals);

private:
    struct Result {
        benchmark::UserCounters counters;
        bool median = false;
    };
    std::map<std::string, std::map<std::string, Result>> results_;
};
