#pragma once

#include <functional>

// Runs an event handler. An exception escaping it never reaches Qt: it is shown in the
// application's exception box and the program goes on.
void Dispatch(const std::function<void()>& handler);
