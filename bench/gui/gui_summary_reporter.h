#pragma once

#include "collecting_reporter.h"

// The console report, followed by a table of each measure at every size against its targets:
// the time per fill or command, its growth from each size to the next, the ratio to the floor
// measured in the same run where there is one, and the limit at the largest size where there
// is one. Where repetitions were run, the medians are used.
class GuiSummaryReporter : public CollectingReporter {
public:
    void Finalize() override;
};
