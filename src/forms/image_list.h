#pragma once

#include "forms/picture.h"
#include "forms/tobject.h"

#include <QPixmap>

#include <vector>

// Images of one size, addressed by index. An image added as a TPicture keeps its double
// drawing for high-resolution screens.
class TImageList : public TObject {
public:
    TImageList(int width, int height);
    int Add(const QPixmap& image); // returns the new image's index
    int Count() const;
    TPicture Image(int index) const; // a null picture for an index out of range
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_;
    int height_;
    std::vector<TPicture> images_;
};
