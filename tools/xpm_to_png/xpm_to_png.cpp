// Converts one XPM picture to PNG at build time (the icons the desktop's hicolor theme wants):
//   tolvane_xpm_to_png <in.xpm> <out.png> [WIDTHxHEIGHT [--scale]]
// With a size, a picture of any other size fails the build instead of landing in the wrong
// folder of the theme; with --scale as well, it is scaled smoothly to that size instead, for
// the theme's sizes that have no drawing of their own.

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool scale = argc == 5 && std::strcmp(argv[4], "--scale") == 0;
    if (argc != 3 && argc != 4 && !scale) {
        std::fprintf(stderr, "usage: %s <in.xpm> <out.png> [WIDTHxHEIGHT [--scale]]\n", argv[0]);
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (argc >= 4) {
        const QString size = QString::fromLatin1(argv[3]);
        if (scale && !image.isNull()) {
            const QStringList sides = size.split(QLatin1Char('x'));
            const int width = sides.size() == 2 ? sides[0].toInt() : 0;
            const int height = sides.size() == 2 ? sides[1].toInt() : 0;
            // Scaled in full colour: an XPM loads with a palette, which smooth scaling loses.
            image = image.convertToFormat(QImage::Format_ARGB32)
                        .scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        const QString actual = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
        if (image.isNull() || actual != size) {
            std::fprintf(stderr, "%s is not %s\n", argv[1], argv[3]);
            return 1;
        }
    }
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
