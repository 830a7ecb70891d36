// SPDX-License-Identifier: MIT
// Toolbar glyphs: small vector drawings on a 20 x 20 grid.
#include "ide/toolbar_glyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include "platform/gui/painted_icon.h"

namespace {

// The outlines: near-black on a light palette, the palette's own button text on a dark one,
// where near-black would vanish into the background.
QColor Ink() {
    const QPalette palette = QGuiApplication::palette();
    // Lightness runs from 0 to 255, so 128 splits it in half: a button colour of 0xF0F0F0 has
    // lightness 240 and gives the near-black, one of 0x303030 has 48 and gives the palette's text
    // colour.
    if (palette.color(QPalette::Button).lightness() >= 128) return QColor(0x20, 0x20, 0x20);
    return palette.color(QPalette::ButtonText);
}
// The fills stay the same under any palette; Ink is a function because the palette has to be read
// while the application runs.
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kGreen(0x18, 0x9A, 0x30);
const QColor kRed(0xC8, 0x20, 0x20);
const QColor kBlue(0x20, 0x50, 0xB0);
const QColor kYellow(0xF0, 0xC0, 0x30);

// The top right corner is cut by 4 units. With {4, 2, 12, 16} the outline goes from (4, 2) to (12,
// 2), (16, 6), (16, 18) and (4, 18). Pen and brush are left changed, as in the other helpers.
void Page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.setPen(QPen(Ink(), 1.2));
    p.drawPath(path);
}

// Lines are 3 units apart, the first 4 below the top, and nothing clips them, so count must suit
// the height: three lines in {2, 2, 10, 12} lie at y 6, 9 and 12, above the bottom edge at 14.
void Lines(QPainter& p, QRectF r, int count) {
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (int i = 0; i < count; ++i) {
        const double y = r.top() + 4 + i * 3;
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
    }
}

// Points right. The factor 0.87 is close to half the square root of 3, which makes the sides about
// equal: size 14 at (5, 3) puts the tip at about (17.2, 10) and the lower corner at (5, 17).
void Triangle(QPainter& p, double left, double top, double size, const QColor& colour) {
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(left + size * 0.87, top + size / 2);
    path.lineTo(left, top + size);
    path.closeSubpath();
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawPath(path);
}

// The handle starts at 0.7 r along both axes, which is nearly on the rim at 45 degrees. For a
// radius of 5 at (8, 8) it runs from (11.5, 11.5) to (17, 17), and the round cap still ends inside
// the grid.
void Lens(QPainter& p, double x, double y, double r) {
    p.setPen(QPen(Ink(), 2));
    p.setBrush(QColor(0xD8, 0xE8, 0xFF));
    p.drawEllipse(QPointF(x, y), r, r);
    p.setPen(QPen(Ink(), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + r * 0.7, y + r * 0.7), QPointF(x + r * 1.8, y + r * 1.8));
}

// The font is sized in pixels of the grid, so the mark scales with the disc: a height of 16 gives
// 12 and a height of 12 gives 9, both rounded down.
void Question(QPainter& p, QRectF r) {
    p.setPen(QPen(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawEllipse(r);
    QFont font;
    font.setBold(true);
    font.setPixelSize(int(r.height() * 0.8));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
}

// Later shapes cover earlier ones, so the order inside a case matters. Painter state is not saved
// between shapes: after a helper call, a case must set its own pen and brush again before it draws
// directly. A new enumerator needs a case here, or its glyph stays blank.
void Draw(QPainter& p, ToolbarIcon glyph) {
    switch (glyph) {
        case ToolbarIcon::New:
            Page(p, {4, 2, 12, 16});
            break;
        // The braces limit the path's scope; without them the later case labels would jump over
        // its initialisation, which C++ does not allow.
        case ToolbarIcon::Open: {
            p.setPen(QPen(Ink(), 1.2));
            p.setBrush(kYellow.darker(115));
            p.drawRect(QRectF(2, 5, 14, 11));
            QPainterPath front;
            front.moveTo(4, 8);
            front.lineTo(18, 8);
            front.lineTo(16, 16);
            front.lineTo(2, 16);
            front.closeSubpath();
            p.setBrush(kYellow);
            p.drawPath(front);
            break;
        }
        case ToolbarIcon::Save:
            p.setPen(QPen(Ink(), 1.2));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(3, 3, 14, 14), 1.5, 1.5);
            p.setBrush(kPaper);
            p.drawRect(QRectF(6, 3, 8, 5));
            p.setBrush(QColor(0xD0, 0xD0, 0xD0));
            p.drawRect(QRectF(6, 11, 8, 6));
            break;
        case ToolbarIcon::Print:
            // The sheet reaches down to y 9 and the printer's body starts at 8, so the body must
            // come second to hide the sheet's lower edge.
            Page(p, {6, 2, 8, 7});
            p.setPen(QPen(Ink(), 1.2));
            p.setBrush(QColor(0xB0, 0xB0, 0xB0));
            p.drawRoundedRect(QRectF(2, 8, 16, 7), 1.5, 1.5);
            p.setBrush(kPaper);
            p.drawRect(QRectF(6, 13, 8, 5));
            break;
        case ToolbarIcon::Cut:
            p.setPen(QPen(Ink(), 1.6));
            p.drawLine(QPointF(6, 3), QPointF(13, 13));
            p.drawLine(QPointF(14, 3), QPointF(7, 13));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kRed, 1.6));
            p.drawEllipse(QPointF(6, 15), 2.6, 2.6);
            p.drawEllipse(QPointF(14, 15), 2.6, 2.6);
            break;
        case ToolbarIcon::Copy:
            Page(p, {2, 2, 10, 12});
            // The lines of the rear sheet go in before the front sheet, which then covers the part
            // of them it overlaps.
            Lines(p, {2, 2, 10, 12}, 3);
            Page(p, {8, 6, 10, 12});
            Lines(p, {8, 6, 10, 12}, 3);
            break;
        case ToolbarIcon::Paste:
            p.setPen(QPen(Ink(), 1.2));
            p.setBrush(QColor(0xB0, 0x80, 0x40));
            p.drawRoundedRect(QRectF(3, 3, 12, 15), 1.5, 1.5);
            p.setBrush(QColor(0x90, 0x90, 0x90));
            p.drawRect(QRectF(6, 2, 6, 3));
            Page(p, {8, 8, 10, 11});
            Lines(p, {8, 8, 10, 11}, 2);
            break;
        case ToolbarIcon::Search:
            Lens(p, 8, 8, 5);
            break;
        case ToolbarIcon::Run:
            Triangle(p, 5, 3, 14, kGreen);
            break;
        case ToolbarIcon::Trace:
            Triangle(p, 7, 3, 14, kGreen);
            // Set after Triangle, which leaves its own green pen behind.
            p.setPen(QPen(kBlue, 1.5));
            for (int y : {5, 10, 15})
                p.drawLine(QPointF(1.5, y), QPointF(5, y));
            break;
        case ToolbarIcon::Continue:
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawRect(QRectF(3, 3, 3, 14));
            Triangle(p, 8, 3, 14, kGreen);
            break;
        case ToolbarIcon::Stop:
            p.setPen(QPen(kRed.darker(140), 1));
            p.setBrush(kRed);
            p.drawRoundedRect(QRectF(4, 4, 12, 12), 1.5, 1.5);
            break;
        case ToolbarIcon::Step: {
            p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
            // Without this the open arc would be filled, since a brush fills a path as if it were
            // closed.
            p.setBrush(Qt::NoBrush);
            QPainterPath arc;
            arc.moveTo(4, 12);
            arc.cubicTo(4, 3, 16, 3, 16, 10);
            p.drawPath(arc);
            // The head's base at y 9 covers the arc's end at (16, 10), so no gap shows between
            // them.
            p.setBrush(kBlue);
            QPainterPath head;
            head.moveTo(12.5, 9);
            head.lineTo(19, 9);
            head.lineTo(16, 13.5);
            head.closeSubpath();
            p.drawPath(head);
            p.setPen(QPen(Ink(), 2));
            p.drawLine(QPointF(3, 17), QPointF(17, 17));
            break;
        }
        case ToolbarIcon::Watch:
            p.setPen(QPen(Ink(), 1.2));
            p.setBrush(kPaper);
            p.drawRect(QRectF(2, 3, 16, 14));
            p.setPen(QPen(kBlue, 1.4));
            for (int y : {7, 10, 13})
                p.drawLine(QPointF(5, y), QPointF(15, y));
            // Painted over the start of the first blue line, from x 5 to 8, so it must follow the
            // loop.
            p.setPen(QPen(kRed, 1.4));
            p.drawLine(QPointF(5, 7), QPointF(8, 7));
            break;
        case ToolbarIcon::MakeExe:
            p.setPen(QPen(Ink(), 1.2));
            p.setBrush(QColor(0xC0, 0xC8, 0xE0));
            p.drawRoundedRect(QRectF(2, 3, 16, 14), 1.5, 1.5);
            p.setBrush(kBlue);
            p.drawRect(QRectF(2, 3, 16, 3));
            Triangle(p, 7, 8, 8, kGreen);
            break;
        case ToolbarIcon::Help:
            Question(p, {2, 2, 16, 16});
            break;
        case ToolbarIcon::HelpSearch:
            Question(p, {1, 1, 12, 12});
            Lens(p, 13, 13, 3.2);
            break;
        case ToolbarIcon::Program:
            p.setPen(QPen(Ink(), 1));
            p.setBrush(QColor(0xE8, 0xEC, 0xF4));
            p.drawRoundedRect(QRectF(1, 2, 18, 16), 2, 2);
            p.setBrush(kBlue);
            p.drawRect(QRectF(1, 2, 18, 4));
            Triangle(p, 6, 8, 9, kGreen);
            break;
    }
}

}  // namespace

QIcon ToolbarGlyph(ToolbarIcon glyph) {
    // The number is the side of the grid that Draw's coordinates assume; the glyph is captured by
    // value, so the drawing function does not refer to this call's parameter.
    return PaintedIcon(
        20, [glyph](QPainter& p) { Draw(p, glyph); }, true);
}
