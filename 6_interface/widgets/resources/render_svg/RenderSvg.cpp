// Renders an SVG picture into a PNG at its own size times a factor:
//   render_svg <source.svg> <target.png> <factor>
// The widget library's pictures are drawn as SVG and checked in as PNG at 1x and 2x; this tool
// makes the PNGs again after a source changes (the build's "widget-pictures" target).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_svg <source.svg> <target.png> <factor>\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int factor = QString::fromLocal8Bit(argv[3]).toInt();
    if (!renderer.isValid() || factor < 1) {
        std::fprintf(stderr, "render_svg: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(renderer.defaultSize() * factor, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "render_svg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
