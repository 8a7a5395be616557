/*
 * Passes each batch of runs on to the console and files its counters under function name and
 * argument string, for a derived reporter to look up later. A lookup that finds nothing yields
 * NaN, which Cell turns into a dash.
 */
#include "collecting_reporter.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

// Colour goes to a terminal only; output sent to a file or a pipe keeps the same table without
// colour codes.
benchmark::ConsoleReporter::OutputOptions ConsoleOptions() {
    return ::isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                        : benchmark::ConsoleReporter::OO_Tabular;
}

} // namespace

CollectingReporter::CollectingReporter() : benchmark::ConsoleReporter(ConsoleOptions()) {}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median) {
            continue;
        }
        Result& result = results_[run.run_name.function_name][run.run_name.args];
        // A plain run replaces an earlier plain one, but a stored median gives way only to another
        // median, whichever of them arrives first.
        if (median || !result.median) {
            result.counters = run.counters;
            result.median = median;
        }
    }
}

double CollectingReporter::Counter(const std::string& benchmark, const char* size,
                                   const char* name) const {
    const auto bench = results_.find(benchmark);
    if (bench == results_.end()) {
        return kMissing;
    }
    const auto run = bench->second.find(size);
    if (run == bench->second.end()) {
        return kMissing;
    }
    const auto value = run->second.counters.find(name);
    return value == run->second.counters.end() ? kMissing : value->second.value;
}

std::vector<std::string> CollectingReporter::Benchmarks() const {
    std::vector<std::string> names;
    for (const auto& [name, sizes] : results_) {
        names.push_back(name);
    }
    return names;
}

// NaN compares unequal even to itself, so comparing with kMissing would never find a missing
// value.
bool CollectingReporter::Present(double value) {
    return !std::isnan(value);
}

std::string CollectingReporter::Cell(double value, int decimals) {
    if (!Present(value)) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
