// SPDX-License-Identifier: MIT
// Pixel-exact shapes and flood fill on the working picture.
#include "iconeditor/icon_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Applies the pen to one pixel of the picture, clipping.
class Pen {
  public:
    Pen(QImage& picture, QRgb colour, PenMode mode)
        : picture_(picture), colour_(colour & RGB_MASK), mode_(mode) {}

    void Plot(int x, int y) {
        if (x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height()) return;
        QRgb* pixel = reinterpret_cast<QRgb*>(picture_.scanLine(y)) + x;
        *pixel = 0xFF000000 | (mode_ == PenMode::Copy ? colour_ : ~(colour_ ^ *pixel) & RGB_MASK);
    }

  private:
    QImage& picture_;
    QRgb colour_;
    PenMode mode_;
};

void DrawLine(Pen& pen, QPoint from, QPoint to) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        pen.Plot(x, y);
        if (x == to.x() && y == to.y()) return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// The box of two corner points, both included, cut to the picture.
struct Box {
    int left, top, right, bottom;  // the whole box
    int fromX, fromY, toX, toY;    // the part inside the picture (may be empty)
};

Box BoxOf(const QImage& picture, QPoint a, QPoint b) {
    Box box{std::min(a.x(), b.x()),
            std::min(a.y(), b.y()),
            std::max(a.x(), b.x()),
            std::max(a.y(), b.y()),
            0,
            0,
            0,
            0};
    box.fromX = std::max(box.left, 0);
    box.fromY = std::max(box.top, 0);
    box.toX = std::min(box.right, picture.width() - 1);
    box.toY = std::min(box.bottom, picture.height() - 1);
    return box;
}

void DrawRectangle(QImage& picture, Pen& pen, QPoint a, QPoint b, bool filled) {
    const Box box = BoxOf(picture, a, b);
    for (int y = box.fromY; y <= box.toY; ++y)
        for (int x = box.fromX; x <= box.toX; ++x)
            if (filled || x == box.left || x == box.right || y == box.top || y == box.bottom)
                pen.Plot(x, y);
}

// The ellipse inscribed in the box: a pixel belongs to it when its centre lies inside the
// ellipse whose semi-axes reach half a pixel beyond the box's outer pixel centres, so the
// middle pixels of each side touch the box. Its outline is every pixel of it that has a
// 4-neighbour outside it.
class EllipseShape {
  public:
    explicit EllipseShape(const Box& box)
        : centreX_((box.left + box.right) / 2.0),
          centreY_((box.top + box.bottom) / 2.0),
          radiusX_((box.right - box.left) / 2.0 + 0.5),
          radiusY_((box.bottom - box.top) / 2.0 + 0.5) {}

    bool Contains(int x, int y) const {
        const double u = (x - centreX_) / radiusX_, v = (y - centreY_) / radiusY_;
        return u * u + v * v <= 1.0;
    }

    bool OnOutline(int x, int y) const {
        return Contains(x, y) && (!Contains(x - 1, y) || !Contains(x + 1, y) ||
                                  !Contains(x, y - 1) || !Contains(x, y + 1));
    }

  private:
    double centreX_, centreY_, radiusX_, radiusY_;
};

void DrawEllipse(QImage& picture, Pen& pen, QPoint a, QPoint b, bool filled) {
    const Box box = BoxOf(picture, a, b);
    const EllipseShape ellipse(box);
    for (int y = box.fromY; y <= box.toY; ++y)
        for (int x = box.fromX; x <= box.toX; ++x)
            if (filled ? ellipse.Contains(x, y) : ellipse.OnOutline(x, y)) pen.Plot(x, y);
}

}  // namespace

void DrawShape(QImage& picture, IconTool tool, bool filled, QPoint start, QPoint end, QRgb colour,
               PenMode mode) {
    Pen pen(picture, colour, mode);
    switch (tool) {
        case IconTool::Pen:
            pen.Plot(end.x(), end.y());
            break;
        case IconTool::FloodFill:
            break;
        case IconTool::Line:
            DrawLine(pen, start, end);
            break;
        case IconTool::Rectangle:
            DrawRectangle(picture, pen, start, end, filled);
            break;
        case IconTool::Ellipse:
            DrawEllipse(picture, pen, start, end, filled);
            break;
    }
}

void FloodFill(QImage& picture, QPoint point, QRgb colour) {
    if (!picture.rect().contains(point)) return;
    const QRgb target = picture.pixel(point) & RGB_MASK;
    const QRgb fill = 0xFF000000 | (colour & RGB_MASK);
    if (target == (fill & RGB_MASK)) return;
    std::vector<QPoint> pending{point};
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        if (!picture.rect().contains(p) || (picture.pixel(p) & RGB_MASK) != target) continue;
        picture.setPixel(p, fill);
        pending.insert(pending.end(), {QPoint(p.x() + 1, p.y()), QPoint(p.x() - 1, p.y()),
                                       QPoint(p.x(), p.y() + 1), QPoint(p.x(), p.y() - 1)});
    }
}
