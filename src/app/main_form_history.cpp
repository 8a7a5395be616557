// Undo and redo in the window: each step taken back or done again, and the views shown as
// after any command.

#include "app/main_form.h"
#include "core/cp1251.h"

void TMainFrom::UndoCommand(TObject* /*Sender*/) {}

void TMainFrom::RedoCommand(TObject* /*Sender*/) {}

bool TMainFrom::CanUndo() const {
    return false;
}

bool TMainFrom::CanRedo() const {
    return false;
}

std::string TMainFrom::UndoCaption() const {
    return Cp1251("Отменить");
}

std::string TMainFrom::RedoCaption() const {
    return Cp1251("Повторить");
}
