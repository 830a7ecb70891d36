// SPDX-License-Identifier: MIT
// gvrendericon: renders an SVG icon into a square PNG of a given size (for the hicolor
// theme's fixed-size icons, made at build time from the one drawing).
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gvrendericon ICON.svg SIZE OUTPUT.png\n");
        return 2;
    }
    // Paths and fills only (the drawing has no text), so no application object is needed
    // and no display is asked for.
    const int size = std::atoi(argv[2]);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid() || size <= 0 || size > 4096) {
        std::fprintf(stderr, "gvrendericon: cannot render %s at size %s\n", argv[1], argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "gvrendericon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
