// SPDX-License-Identifier: MIT
// PaintedIcon: glyph pictures at two densities from one drawing function.
#include "platform/gui/painted_icon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Runs one drawing function twice, at grid and at double grid pixels, and gives both pictures to a
// single icon.
QPixmap Picture(int grid, int size, const std::function<void(QPainter&)>& draw, bool smooth) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    // For grid 16 and size 32 the factor is 2, so draw works in grid units for either picture.
    painter.scale(double(size) / grid, double(size) / grid);
    draw(painter);
    return pixmap;
}

}  // namespace

QIcon PaintedIcon(int grid, const std::function<void(QPainter&)>& draw, bool smoothBase) {
    QIcon icon;
    icon.addPixmap(Picture(grid, grid, draw, smoothBase));
    icon.addPixmap(Picture(grid, 2 * grid, draw, true));
    return icon;
}
