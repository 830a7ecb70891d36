// SPDX-License-Identifier: MIT
// The colour grid: cells in palette order, marked "FG", "BG" or "FB" for both.
#include "iconeditor/colour_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include "iconeditor/icon_palette.h"

// Keeps two palette indices, foreground and background, and paints them as marks on a grid of 8 by
// 2 cells. A mouse press goes through IndexAt to one of the setters, which repaints and emits
// ColoursChanged. The widget is one pixel larger than its cells, 129 by 33 for 16-pixel cells, so
// that the right and bottom borders of the last cells fit inside.
ColourGrid::ColourGrid(QWidget* parent) : QWidget(parent) {
    setFixedSize(8 * kCell + 1, 2 * kCell + 1);
    setToolTip(tr("Left button: foreground colour; right button: background colour"));
}

QColor ColourGrid::ForegroundColor() const {
    return QColor(kIconPalette[size_t(foreground_)]);
}
QColor ColourGrid::BackgroundColor() const {
    return QColor(kIconPalette[size_t(background_)]);
}

// An index outside 0 to 15 is dropped, which keeps the palette lookups in range, and choosing the
// current colour again sends no signal.
void ColourGrid::SetForegroundIndex(int index) {
    if (index < 0 || index > 15 || index == foreground_) return;
    foreground_ = index;
    update();
    emit ColoursChanged();
}

void ColourGrid::SetBackgroundIndex(int index) {
    if (index < 0 || index > 15 || index == background_) return;
    background_ = index;
    update();
    emit ColoursChanged();
}

int ColourGrid::IndexAt(QPoint position) const {
    const int column = position.x() / kCell, row = position.y() / kCell;
    // The sign is tested on the position because division rounds towards zero: x = -5 would give
    // column 0. Position (40, 20) gives column 2, row 1 and index 10.
    if (position.x() < 0 || position.y() < 0 || column > 7 || row > 1) return -1;
    return row * 8 + column;
}

void ColourGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(kCell / 2 + 1);
    font.setBold(true);
    painter.setFont(font);
    for (int index = 0; index < 16; ++index) {
        const QRect cell((index % 8) * kCell, (index / 8) * kCell, kCell, kCell);
        const QColor colour(kIconPalette[size_t(index)]);
        painter.fillRect(cell, colour);
        painter.setPen(Qt::black);
        painter.drawRect(cell);
        const bool fg = index == foreground_, bg = index == background_;
        if (!fg && !bg) continue;
        painter.setPen(RGBColor(colour) == 15 || colour.lightness() > 140 ? Qt::black : Qt::white);
        painter.drawText(cell, Qt::AlignCenter,
                         fg && bg ? QStringLiteral("FB")
                         : fg     ? QStringLiteral("FG")
                                  : QStringLiteral("BG"));
    }
}

void ColourGrid::mousePressEvent(QMouseEvent* event) {
    const int index = IndexAt(event->position().toPoint());
    if (index < 0) return;
    if (event->button() == Qt::LeftButton)
        SetForegroundIndex(index);
    else if (event->button() == Qt::RightButton)
        SetBackgroundIndex(index);
}
