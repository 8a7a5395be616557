#pragma once

#include "forms/buttons.h"
#include "forms/form.h"
#include "forms/group_box.h"
#include "forms/label.h"

#include <string>

// The controls the program's dialogs share, in the edit dialog's manner: a field's label at
// the left edge, and the pair of glyph buttons on the dialog's bottom row.

// Makes form a dialog of the edit dialog's kind (a fixed 353 x 393 tool window centred over the
// main window) and returns the group box that holds its controls.
TGroupBox* DialogFrame(TForm& form);
// caption is Windows-1251.
TLabel* FieldLabel(TWinControl* parent, int top, int width, const std::string& caption);
// caption is UTF-8, as the program's own texts are written.
TBitBtn* DialogButton(TWinControl* parent, int left, const char* caption, TBitBtnKind kind,
                      int tab);
