#pragma once

#include "collecting_reporter.h"

#include <vector>

// The console report, followed by a table of each measure at every size against its targets:
// the time per item, the growth from one size to the next, and the ratio to the floor measured
// in the same run, beside the ratio to the floor used before (kept for a release, so that the
// change of yardstick shows). Where repetitions were run, the medians are used.
class SummaryReporter : public CollectingReporter {
public:
    void Finalize() override;
};
