/*
 * Pairs a pixmap with an optional drawing at double resolution, loads the two from neighbouring
 * files and puts both into icons.
 */
#include "forms/picture.h"

#include <QFileInfo>

TPicture::TPicture(const QPixmap& single, const QPixmap& twice) : QPixmap(single) {
    // A 16x16 picture takes a 32x32 double and drops a 32x31 one. Two null pixmaps would match in
    // size, hence the null check.
    if (!single.isNull() && twice.size() == single.size() * 2) {
        double_ = twice;
        double_.setDevicePixelRatio(2);
    }
}

void TPicture::AddTo(QIcon& icon, QIcon::Mode mode) const {
    if (isNull()) {
        return;
    }
    icon.addPixmap(*this, mode);
    if (!double_.isNull()) {
        icon.addPixmap(double_, mode);
    }
}

TPicture PictureOf(const QPixmap& pixmap) {
    if (const auto* picture = dynamic_cast<const TPicture*>(&pixmap)) {
        return *picture;
    }
    // No double drawing: a high-resolution screen scales the single one up.
    return TPicture(pixmap, QPixmap());
}

TPicture LoadPicture(const QString& name) {
    const QFileInfo file(name);
    const QString twice = file.path() + QLatin1Char('/') + file.completeBaseName() +
                          QStringLiteral("@2x.") + file.suffix();
    return TPicture(QPixmap(name), QPixmap(twice));
}

QIcon PictureIcon(const TPicture& picture) {
    QIcon icon;
    picture.AddTo(icon);
    return icon;
}
