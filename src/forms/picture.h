#pragma once

#include <QIcon>
#include <QPixmap>

// A picture drawn twice: at its own size, and at double resolution for a screen whose device
// pixel ratio is 2. It goes wherever a QPixmap goes and is the single drawing there; the
// image list, the speed button's glyph and PictureIcon also take the double one.
class TPicture : public QPixmap {
public:
    TPicture() = default;
    // twice must be exactly twice single's size; otherwise it is left out.
    TPicture(const QPixmap& single, const QPixmap& twice);
    // The double drawing with its device pixel ratio of 2, or a null pixmap.
    const QPixmap& Double() const { return double_; }
    // Both drawings into icon, for mode.
    void AddTo(QIcon& icon, QIcon::Mode mode = QIcon::Normal) const;

private:
    QPixmap double_;
};

// The picture that a QPixmap argument really is: the call sites of the forms layer take
// QPixmap, and a TPicture passed there keeps its double drawing.
TPicture PictureOf(const QPixmap& pixmap);

// A picture kept as XPM text in the resources: name, and beside it name@2x for the double
// drawing, e.g. ":/images/tree-group.xpm" and ":/images/tree-group@2x.xpm".
TPicture LoadPicture(const QString& name);

// An icon of both drawings, which Qt chooses between by the screen's device pixel ratio.
QIcon PictureIcon(const TPicture& picture);
