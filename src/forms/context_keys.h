#pragma once

#include <QKeyEvent>

// Shift+F10 asks for the context menu as the Menu key does. The Menu key itself is not among
// these: the platform already turns it into a context menu event of its own, and a second
// menu would open behind the first.
inline bool IsContextMenuKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_F10 &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}
