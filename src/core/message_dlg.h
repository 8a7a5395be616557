#pragma once

#include <functional>
#include <string>

enum TMsgDlgType { mtError, mtConfirmation };

// Modal results, with the values the program relies on: the edit dialog's 1 and 2.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The button that Enter presses. A question whose Yes removes or replaces the player's work
// takes No, so that a reflexive Enter keeps it.
enum TMsgDlgBtn { mbYes, mbNo };

// Shows text (Windows-1251) as a modal box and returns the button that closed it:
// mrOk for an error box, mrYes or mrNo for a confirmation. defaultButton matters only to a
// confirmation.
//
// The box itself is drawn by whoever installed a handler: the program installs the real
// Qt box, tests install a recorder. With no handler the text goes to stderr and the box
// answers as if closed at once (mrOk, or mrNo for a confirmation).
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgBtn defaultButton = mbYes);

using MessageDlgHandler =
    std::function<int(const std::string& text, TMsgDlgType type, TMsgDlgBtn defaultButton)>;

// Installs handler and returns the one it replaces.
MessageDlgHandler SetMessageDlgHandler(MessageDlgHandler handler);
