#pragma once

#include "forms/tobject.h"

class QWidget;

// Paints the background of a text field in one of the platform colours.
void SetBaseColor(QWidget* widget, TColor color);
