#pragma once

#include "forms/tobject.h"

#include <QColor>

class QWidget;

// Paints the background of a text field in one of the platform colours.
void SetBaseColor(QWidget* widget, TColor color);

// How far apart two colours stand in brightness, as the accessibility guidelines (WCAG 2)
// measure it: from 1 (the same) to 21 (black on white).
double ContrastRatio(QColor a, QColor b);

// The least change to colour that makes it stand out from background by at least ratio: colour
// itself where it does already, else the first colour on the straight way from it toward
// foreground that does. Where even foreground falls short, the way leads to black or to white,
// whichever stands out more.
QColor ReadableOn(QColor colour, QColor background, QColor foreground, double ratio);
