#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, followed by a table of each measure at both sizes against its targets:
// the time per fill or command, its growth from the small book to the large one, the ratio
// to the floor measured in the same run where there is one, and the limit at the large size
// where there is one. Where repetitions were run, the medians are used.
class GuiSummaryReporter : public benchmark::ConsoleReporter {
public:
    GuiSummaryReporter();

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    double Counter(const std::string& benchmark, const char* size, const char* name) const;

    struct Result {
        benchmark::UserCounters counters;
        bool median = false;
    };
    // By benchmark name and size, e.g. "BM_FillQuestTree/filter_2" and "5000".
    std::map<std::string, std::map<std::string, Result>> results_;
};
