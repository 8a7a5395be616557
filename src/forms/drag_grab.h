#pragma once

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QWidget>

// A view's own drag holds the mouse and the keys from its first move to its end, so that the
// release and Esc reach it wherever the pointer is, and the pointer shows whether a drop there
// would be taken.
inline void GrabForDrag(QAbstractScrollArea& view) {
    view.viewport()->grabMouse();
    view.grabKeyboard();
    QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
}

inline void ShowDropAllowed(bool allowed) {
    QGuiApplication::changeOverrideCursor(allowed ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

inline void ReleaseDragGrab(QAbstractScrollArea& view) {
    view.viewport()->releaseMouse();
    view.releaseKeyboard();
    QGuiApplication::restoreOverrideCursor();
}
