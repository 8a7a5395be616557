#pragma once

#include <QFont>

// The layout's 11-pixel sans serif at the width it was designed for. Every form sets it
// itself, so that a desktop theme's fonts cannot change the layout.
QFont ControlFont();
