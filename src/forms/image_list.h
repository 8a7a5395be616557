#pragma once

#include "forms/tobject.h"

#include <QPixmap>

#include <vector>

// Images of one size, addressed by index.
class TImageList : public TObject {
public:
    TImageList(int width, int height);
    int Add(const QPixmap& image); // returns the new image's index
    int Count() const;
    QPixmap Image(int index) const; // a null pixmap for an index out of range
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_;
};
