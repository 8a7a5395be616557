// Renders one SVG picture to PNG at build time, for the icon sizes of the desktop's hicolor
// theme that have no pixel drawing of their own:
//   tolvane_svg_to_png <in.svg> <out.png> <WIDTHxHEIGHT>
// The picture fills the whole size, on a transparent ground; a file that is not SVG, or a
// size that is not two positive numbers, fails the build.

#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <in.svg> <out.png> <WIDTHxHEIGHT>\n", argv[0]);
        return 2;
    }
    const QStringList sides = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
    bool widthRead = false;
    bool heightRead = false;
    const int width = sides.size() == 2 ? sides[0].toInt(&widthRead) : 0;
    const int height = sides.size() == 2 ? sides[1].toInt(&heightRead) : 0;
    if (!widthRead || !heightRead || width <= 0 || height <= 0) {
        std::fprintf(stderr, "%s is not a size WIDTHxHEIGHT\n", argv[3]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s as SVG\n", argv[1]);
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
