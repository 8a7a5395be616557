#pragma once

#include <QPoint>
#include <QRect>

// Where a window's outer frame goes on a screen: at wanted when the whole frame fits the
// available area; otherwise moved as little as possible so that it fits; along a side where
// the area is too small for it, at the area's start, so that the title bar and the top-left
// controls stay reachable.
QPoint FitIntoArea(QRect frame, const QRect& available);
