#pragma once

#include "core/message_dlg.h"

#include <string>

// The real modal boxes behind MessageDlg.
int ShowMessageBox(const std::string& text, TMsgDlgType type, TMsgDlgBtn defaultButton);

// The standard exception box: the error icon, caption and message as Windows-1251 text.
void ShowErrorBox(const std::string& caption, const std::string& message);
