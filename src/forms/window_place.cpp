/*
 * Fits a frame into an area one axis at a time, by the same rule for both.
 */
#include "forms/window_place.h"

#include <algorithm>

namespace {

int FitAlong(int start, int length, int areaStart, int areaLength) {
    if (length >= areaLength) {
        return areaStart;
    }
    // Length 300 in an area of 1000 from 0 allows starts 0 to 700, so 900 becomes 700.
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QPoint FitIntoArea(QRect frame, const QRect& available) {
    return {FitAlong(frame.left(), frame.width(), available.left(), available.width()),
            FitAlong(frame.top(), frame.height(), available.top(), available.height())};
}
