#pragma once

// Chooses Qt's window-system platform before the application object exists. Where an X
// display is named, X11 comes first (on a Wayland desktop that is XWayland): only X11 honours
// the place a window asks for. A platform the user named in QT_QPA_PLATFORM is kept.
void PreferX11Platform();

// True when some window system is named, so that a window can be tried at all.
bool WindowSystemNamed();
