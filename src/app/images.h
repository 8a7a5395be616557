#pragma once

#include "forms/picture.h"

#include <QIcon>
#include <vector>

// Each picture comes with its double-resolution drawing for a device pixel ratio of 2.

// The eight 16 x 16 node images of the quest tree, by index: a group selected and not, a
// current quest selected and not, a completed quest selected and not, a filed entry
// selected and not.
std::vector<TPicture> TreeImages();

// The note buttons' glyph: the enabled picture on the left half, the disabled on the right.
TPicture NoteGlyph();

// The red card-index box of the window and the desktop.
QIcon ApplicationIcon();
