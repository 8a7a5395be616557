#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console report, followed by a table of each measure at both sizes against its targets:
// the ratio to the floor measured in the same run, and the growth from the small size to the
// large one. Where repetitions were run, the medians are used.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter();

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Result {
        benchmark::UserCounters counters;
        bool median = false;
    };
    // By benchmark name and size, e.g. "BM_LoadData" and "5000".
    std::map<std::string, std::map<std::string, Result>> results_;
};
