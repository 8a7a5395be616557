#pragma once

#include "forms/tobject.h"

#include <functional>

// Runs an event handler. An exception escaping it never reaches Qt: it is shown in the
// application's exception box and the program goes on. False when the handler failed.
bool Dispatch(const std::function<void()>& handler);

// Raises a notify event through Dispatch; an event nobody handles does nothing. False when
// the handler failed.
bool Raise(const TNotifyEvent& event, TObject* sender);
