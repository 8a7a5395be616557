#include "app/images.h"

#include <QString>

// The pictures are compiled into the app library; a static library needs them registered,
// from the global namespace.
static void LoadImageResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    (void)loaded;
}

namespace {

TPicture Image(const char* name) {
    LoadImageResources();
    return LoadPicture(QStringLiteral(":/images/") + QString::fromLatin1(name));
}

} // namespace

std::vector<TPicture> TreeImages() {
    return {Image("tree-group-open.xpm"),      Image("tree-group.xpm"),
            Image("tree-quest-open.xpm"),      Image("tree-quest.xpm"),
            Image("tree-quest-done-open.xpm"), Image("tree-quest-done.xpm"),
            Image("tree-entry-open.xpm"),      Image("tree-entry.xpm")};
}

TPicture NoteGlyph() {
    return Image("note-glyph.xpm");
}

QIcon ApplicationIcon() {
    return PictureIcon(Image("app-icon.xpm"));
}
