// Converts one XPM picture to PNG at build time (the icons the desktop's hicolor theme wants):
//   tolvane_xpm_to_png <in.xpm> <out.png> [WIDTHxHEIGHT]
// With a size, a picture of any other size fails the build instead of landing in the wrong
// folder of the theme.

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <in.xpm> <out.png> [WIDTHxHEIGHT]\n", argv[0]);
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (argc == 4) {
        const QString size = QString::fromLatin1(argv[3]);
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
