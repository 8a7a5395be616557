#pragma once

#include "forms/tobject.h"

#include <memory>

class QTimer;

// Raises OnTimer every Interval milliseconds while enabled, in the GUI thread, between other
// events. Disabled at first.
class TTimer : public TObject {
public:
    TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    ~TTimer() override;
    void SetInterval(int milliseconds);
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;

private:
    std::unique_ptr<QTimer> timer_;
};
