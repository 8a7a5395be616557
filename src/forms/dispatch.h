#pragma once

#include <functional>

// Runs an event handler. An exception escaping it never reaches Qt: it is shown in the
// application's exception box and the program goes on. False when the handler failed.
bool Dispatch(const std::function<void()>& handler);
