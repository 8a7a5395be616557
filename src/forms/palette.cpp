#include "forms/palette.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

void SetBaseColor(QWidget* widget, TColor color) {
    const QPalette standard = QApplication::palette();
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Base, color == clBtnFace ? standard.button() : standard.base());
    widget->setPalette(palette);
}
