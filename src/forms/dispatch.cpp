/*
 * Raise wraps an event in a Dispatch call, and Dispatch turns whatever is thrown into one Show
 * call, which falls back to stderr while there is no Application.
 */
#include "forms/dispatch.h"

#include "core/cp1251.h"
#include "core/exceptions.h"
#include "forms/application.h"

#include <cstdio>
#include <new>

namespace {

void Show(const std::exception& e) {
    if (Application != nullptr) {
        Application->ShowException(e);
    } else {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

} // namespace

bool Dispatch(const std::function<void()>& handler) {
    try {
        handler();
        // std::bad_alloc derives from std::exception, so it must be caught first to get its own
        // text.
        return true;
    } catch (const std::bad_alloc&) {
        Show(Exception(Cp1251("Недостаточно памяти")));
    } catch (const std::exception& e) {
        Show(e);
    } catch (...) {
        Show(Exception("Unknown exception"));
    }
    return false;
}

bool Raise(const TNotifyEvent& event, TObject* sender) {
    return Dispatch([&event, sender] {
        if (event) {
            event(sender);
        }
    });
}
