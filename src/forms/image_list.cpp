/*
 * Appends pictures and hands them out by index; none is removed, so an index from Add stays good
 * for the list's lifetime.
 */
#include "forms/image_list.h"

TImageList::TImageList(int width, int height) : width_(width), height_(height) {}

int TImageList::Add(const QPixmap& image) {
    images_.push_back(PictureOf(image));
    return static_cast<int>(images_.size()) - 1;
}

int TImageList::Count() const {
    return static_cast<int>(images_.size());
}

TPicture TImageList::Image(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return images_[static_cast<std::size_t>(index)];
}
