#pragma once

#include "forms/tobject.h"

#include <string>

class TButton;
class TControl;
class TForm;
class TSpeedButton;

// Key combinations of a form. Keys are written as Qt's portable names ("Ctrl+S", "F5",
// "Ctrl+Shift+N", "Del"). A combination acts only while its form takes input: not while a
// modal box or dialog is up over it, nor while a drag holds the mouse.

// The keys click the button as the user does, and do nothing while it is disabled. The
// button's hint becomes hint with the keys in brackets: "Записать (Ctrl+S)". With focus given,
// the keys act only while the focus is on that control or on one inside it.
void SetShortCut(TButton* button, const std::string& hint, const std::string& keys,
                 TControl* focus = nullptr);
void SetShortCut(TSpeedButton* button, const std::string& hint, const std::string& keys,
                 TControl* focus = nullptr);

// A command of the form that has no button.
void AddShortCut(TForm* form, const std::string& keys, TNotifyEvent command);
