// SPDX-License-Identifier: MIT
// Tool-button glyphs and the preview's fixed picture, drawn with QPainter.
#include "iconeditor/tool_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/gui/painted_icon.h"

namespace {

// Draws one glyph on a 16 x 16 grid; the painter is scaled for larger pictures.
void DrawGlyph(QPainter& p, Glyph glyph) {
    const QColor ink(0x20, 0x20, 0x20);
    // These are the defaults for whichever single case runs; a case sets its own pen or brush only
    // where it differs. Coordinates ending in .5 centre the one-unit pen on a grid cell, so a
    // vertical line at 3.5 covers 3 to 4.
    p.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::New: {
            QPolygonF page({{3.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {3.5, 14.5}});
            p.setBrush(Qt::white);
            p.drawPolygon(page);
            // The fold joins the two ends of the page's cut corner, so it must move together with
            // those points.
            p.drawPolyline(QPolygonF({{10.5, 1.5}, {10.5, 4.5}, {13.5, 4.5}}));
            break;
        }
        case Glyph::Open:
            p.setBrush(QColor(0xE8, 0xC0, 0x50));
            p.drawPolygon(QPolygonF(
                {{1.5, 3.5}, {6.5, 3.5}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {1.5, 13.5}}));
            p.setBrush(QColor(0xF8, 0xE0, 0x80));
            // Painted after the back of the folder, so the front covers its lower part and shares
            // the bottom edge at 13.5.
            p.drawPolygon(QPolygonF({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));
            break;
        case Glyph::Save:
            p.setBrush(QColor(0x30, 0x50, 0xA0));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(0xC0, 0xC0, 0xC0));
            p.drawRect(QRectF(4.5, 9.5, 7, 5));
            break;
        case Glyph::Undo: {
            p.setPen(QPen(QColor(0x20, 0x60, 0x20), 2.0, Qt::SolidLine, Qt::RoundCap));
            QPainterPath arc;
            // The curve starts inside the arrowhead painted below, which hides this end of the
            // stroke.
            arc.moveTo(4, 7);
            arc.cubicTo(8, 3, 14, 5, 13, 10);
            arc.cubicTo(12, 13, 9, 14, 7, 13);
            p.drawPath(arc);
            // The two-unit pen would otherwise still outline the arrowhead and make it larger.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x20, 0x60, 0x20));
            p.drawPolygon(QPolygonF({{1, 4}, {7, 4}, {3, 10}}));
            break;
        }
        case Glyph::Pen:
            p.setBrush(QColor(0xF0, 0xC0, 0x40));
            p.drawPolygon(QPolygonF({{11.5, 1.5}, {14.5, 4.5}, {5.5, 13.5}, {2.5, 10.5}}));
            p.setBrush(ink);
            // The tip shares the edge from 2.5, 10.5 to 5.5, 13.5 with the shaft, so no gap shows
            // between them.
            p.drawPolygon(QPolygonF({{2.5, 10.5}, {5.5, 13.5}, {1.5, 14.5}}));
            break;
        case Glyph::FloodFill:
            p.setBrush(QColor(0xC0, 0xC0, 0xC0));
            p.drawPolygon(QPolygonF({{2.5, 7.5}, {8.5, 1.5}, {14.5, 7.5}, {8.5, 13.5}}));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x20, 0x40, 0xE0));
            // Covers the lower half of the grey diamond, from its widest row at 7.5 down, so the
            // bucket looks half full.
            p.drawPolygon(QPolygonF({{2.5, 7.5}, {14.5, 7.5}, {8.5, 13.5}}));
            p.drawEllipse(QRectF(12, 10, 3, 5));
            break;
        case Glyph::Line:
            p.setPen(QPen(ink, 1.5));
            p.drawLine(QPointF(2, 14), QPointF(14, 2));
            break;
        case Glyph::Rectangle:
            // The brush is still the empty one set at the top, which is what sets this apart from
            // the filled variant.
            p.drawRect(QRectF(2.5, 3.5, 11, 9));
            break;
        case Glyph::FilledRectangle:
            p.setBrush(QColor(0x20, 0x40, 0xE0));
            p.drawRect(QRectF(2.5, 3.5, 11, 9));
            break;
        case Glyph::Ellipse:
            p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
            break;
        case Glyph::FilledEllipse:
            p.setBrush(QColor(0x20, 0x40, 0xE0));
            p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
            break;
        case Glyph::Help: {
            p.setBrush(QColor(0x30, 0x60, 0xC0));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
            QPainterPath mark;
            mark.moveTo(5.5, 6);
            mark.cubicTo(5.5, 3, 10.5, 3, 10.5, 6);
            mark.cubicTo(10.5, 8, 8, 8, 8, 10);
            p.setBrush(Qt::NoBrush);
            p.drawPath(mark);
            // The round cap turns this single point into a dot as wide as the stroke.
            p.drawPoint(QPointF(8, 12.8));
            break;
        }
    }
}

}  // namespace

QIcon GlyphIcon(Glyph glyph) {
    // The glyph is captured by value, so the callback does not depend on this call's parameter
    // still existing.
    return PaintedIcon(
        16, [glyph](QPainter& p) { DrawGlyph(p, glyph); }, false);
}

QImage RebuildingPicture() {
    // An hourglass: the preview is being built.
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QColor(0x00, 0x00, 0x80));
    p.setBrush(QColor(0xFF, 0xFF, 0x00));
    // With a one-pixel outline drawRect covers one pixel more than the given width and height:
    // columns 6 to 25 and rows 2 to 5. The lower bar ends at row 29, leaving two free rows above
    // and below.
    p.drawRect(6, 2, 19, 3);
    p.drawRect(6, 26, 19, 3);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    // The glass fills rows 6 to 25, exactly between the bars, and narrows to columns 14 to 17 at
    // rows 15 and 16.
    p.drawPolygon(
        QPolygon({{8, 6}, {23, 6}, {17, 15}, {17, 16}, {23, 25}, {8, 25}, {14, 16}, {14, 15}}));
    p.setBrush(QColor(0x80, 0x80, 0x00));
    // The sand's base at row 23 runs from 11 to 20, inside the glass, whose walls are there at
    // about 9.3 and 21.7.
    p.drawPolygon(QPolygon({{11, 23}, {20, 23}, {15, 18}}));
    return picture;
}
