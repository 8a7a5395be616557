#pragma once

#include <functional>

// Requests from outside the window to end the program: SIGTERM (a logout, kill), SIGHUP (the
// terminal closed), SIGINT (Ctrl+C) and the desktop session's save request. Each asks the
// main form to close as its close box does, so that the closing question is asked; a request
// that comes while a modal window is open waits until it has closed.
//
// Where no question can be asked any more, the rescue action runs instead: a further signal
// while a request waits or asks (then the program ends by that signal), a session that allows
// no interaction, and exit() while a main form lives (Qt ends so when the display goes away).

// Installs the signal handlers and the session's hook, and ignores SIGPIPE for good. The
// application object calls it once, after the QApplication exists; the handlers are removed with
// the QApplication.
void InstallCloseRequests();

// Saves what can be saved without asking; nullptr: nothing to save. The main form sets it
// while it holds work and clears it before that work is freed. It runs in the GUI thread, but
// from exit() also after Qt's own objects are gone, so it must not use Qt.
void SetRescueAction(std::function<void()> rescue);
