// Converts one XPM picture to PNG at build time (the icon the desktop's hicolor theme wants):
//   tolvane_xpm_to_png <in.xpm> <out.png>

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <in.xpm> <out.png>\n", argv[0]);
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
