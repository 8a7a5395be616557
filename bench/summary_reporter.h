#pragma once

#include "collecting_reporter.h"

#include <vector>

// The console report, followed by a table of each measure at both sizes against its targets:
// the ratio to the floor measured in the same run, and the growth from the small size to the
// large one. Where repetitions were run, the medians are used.
class SummaryReporter : public CollectingReporter {
public:
    void Finalize() override;
};
