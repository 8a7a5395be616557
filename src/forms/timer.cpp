/*
 * Passes a QTimer's timeouts on as OnTimer; the connection dies with the timer this object owns.
 */
#include "forms/timer.h"

#include "forms/dispatch.h"

#include <QTimer>

TTimer::TTimer() : timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Raise(OnTimer, this); });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds) {
    timer_->setInterval(milliseconds);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled) {
        // Starting a running timer begins its interval anew.
        timer_->start();
    } else {
        timer_->stop();
    }
}
