// SPDX-License-Identifier: MIT
// TStretchHandle: attaching, painting the squares, the hit zones and the grid arithmetic
// of moving and sizing a control with the mouse.
#include "dialogeditor/stretch_handle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <cstdlib>

namespace {

// Lays a see-through widget over the attached controls and turns mouse and arrow key input into
// new geometry for them. Attach fits the handle and grabs the mouse; hovering picks the zone,
// StartDrag fixes the start point, moves show only a rubber band, and the release applies the
// result through SetBounds before MouseUp is emitted. Dragged computes both the band and the final
// bounds, so they agree. Handle and controls must share one parent, because their rectangles are
// compared in its coordinates.
constexpr int kSquare = 5;
constexpr int kMinimumSide = 5;

// With step 8, 13 becomes 8 and -5 becomes 0. The step must not be zero, which the grid setters
// ensure.
int Snap(int value, int step) {
    return step * (value / step);
}

}  // namespace

// A control at (10, 20) of 75 x 25 gets a handle at (8, 18) of 80 x 30. ControlBoundsOf is the
// exact inverse, so both offsets must change together.
QRect HandleBoundsOf(const QRect& control) {
    return QRect(control.x() - 2, control.y() - 2, control.width() + 5, control.height() + 5);
}

QRect ControlBoundsOf(const QRect& handle) {
    return QRect(handle.x() + 2, handle.y() + 2, handle.width() - 5, handle.height() - 5);
}

// On an 80 x 30 handle, (78, 3) is near the right and top edges and gives TopRight, while (40, 15)
// is near no edge and gives Move. On a handle 10 wide, (4, 2) matches TopLeft and then Top, and
// Top wins.
HandleZone HitZone(QSize handle, QPoint point) {
    const int x = point.x();
    const int y = point.y();
    const bool left = std::abs(x) < 5;
    const bool right = std::abs(x - handle.width()) < 5;
    const bool top = std::abs(y) < 5;
    const bool bottom = std::abs(y - handle.height()) < 5;
    const bool middleX = std::abs(x - handle.width() / 2) < 3;
    const bool middleY = std::abs(y - handle.height() / 2) < 3;
    HandleZone zone = HandleZone::Move;
    if (left && top) zone = HandleZone::TopLeft;
    if (right && bottom) zone = HandleZone::BottomRight;
    if (right && top) zone = HandleZone::TopRight;
    if (left && bottom) zone = HandleZone::BottomLeft;
    if (middleX && top) zone = HandleZone::Top;
    if (middleX && bottom) zone = HandleZone::Bottom;
    if (middleY && left) zone = HandleZone::Left;
    if (middleY && right) zone = HandleZone::Right;
    return zone;
}

QRect DraggedBounds(HandleZone zone, const QRect& bounds, QPoint start, QPoint point, int gridX,
                    int gridY) {
    const int dx = point.x() - start.x();
    const int dy = point.y() - start.y();
    const int l = bounds.x();
    const int t = bounds.y();
    const int w = bounds.width();
    const int h = bounds.height();
    // The 2 subtracted puts the control, not the handle, on the grid line. With grid 8, a handle
    // at 8 dragged by 5 gives 8 - 2 = 6, so its control lands at 8.
    const int movedLeft = Snap(l + dx, gridX) - 2;
    const int movedTop = Snap(t + dy, gridY) - 2;
    // With grid 8, a width of 80 dragged by 13 snaps to 88 and gives 85, which frames a control 80
    // wide.
    const int grownWidth = Snap(w + dx, gridX) - 3;
    const int grownHeight = Snap(h + dy, gridY) - 3;
    int nl = l, nt = t, nw = w, nh = h;
    switch (zone) {
        case HandleZone::Move:
            nl = movedLeft, nt = movedTop;
            break;
        // The size takes up what the position gave, so the opposite edge stays put before the
        // minimum applies: left 8 and width 80 become 6 and 82, both ending at 88.
        case HandleZone::TopLeft:
            nl = movedLeft, nt = movedTop, nw = w + l - nl, nh = h + t - nt;
            break;
        case HandleZone::TopRight:
            nt = movedTop, nw = grownWidth, nh = h + t - nt;
            break;
        case HandleZone::BottomLeft:
            nl = movedLeft, nw = w + l - nl, nh = grownHeight;
            break;
        case HandleZone::BottomRight:
            nw = grownWidth, nh = grownHeight;
            break;
        case HandleZone::Top:
            nt = movedTop, nh = h + t - nt;
            break;
        case HandleZone::Left:
            nl = movedLeft, nw = w + l - nl;
            break;
        case HandleZone::Bottom:
            nh = grownHeight;
            break;
        case HandleZone::Right:
            nw = grownWidth;
            break;
    }
    // The minimum equals the 5 pixels that ControlBoundsOf takes off, so the framed control never
    // gets a negative size.
    return QRect(nl, nt, std::max(nw, kMinimumSide), std::max(nh, kMinimumSide));
}

QRect KeptInside(const QRect& handle, QSize parent) {
    QRect control = ControlBoundsOf(handle);
    // The inner maximum keeps the upper limit from falling below 0, which std::clamp does not
    // allow. In a parent 200 wide, a control 80 wide at 150 moves back to 120. The handle itself
    // may stick out by its margin.
    control.moveLeft(std::clamp(control.x(), 0, std::max(0, parent.width() - control.width())));
    control.moveTop(std::clamp(control.y(), 0, std::max(0, parent.height() - control.height())));
    return HandleBoundsOf(control);
}

TStretchHandle::TStretchHandle(QWidget* owner) : QWidget(owner) {
    // Without tracking, moves arrive only while a button is down, and the cursor could not follow
    // the zone under the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    Detach();
}

void TStretchHandle::SetLocked(bool locked) {
    locked_ = locked;
    setCursor(locked_ ? Qt::ForbiddenCursor : Qt::ArrowCursor);
}

void TStretchHandle::SetGridX(int step) {
    // The lower limit of 1 also protects the division in Snap.
    gridX_ = std::clamp(step, 1, 32);
}
void TStretchHandle::SetGridY(int step) {
    gridY_ = std::clamp(step, 1, 32);
}

void TStretchHandle::SetSnapToGrid(bool snap) {
    gridX_ = gridY_ = snap ? 8 : 1;
}

void TStretchHandle::Attach(QWidget* control) {
    if (control == nullptr) return;
    for (const QPointer<QWidget>& attached : controls_)
        if (attached == control) return;
    // A control from another parent cannot join the present group, so the group is dropped and the
    // handle starts over with the new control.
    if (Attached() && control->parentWidget() != parentWidget()) Detach();
    if (Attached()) {
        // Cover the new control too, without moving the attached ones.
        const QRect g = geometry();
        const QRect c = control->geometry();
        const int left = std::min(g.x(), c.x() - 2);
        const int top = std::min(g.y(), c.y() - 2);
        // Width less 3 leads back to the controls' own right edge, since the handle reaches 3
        // pixels beyond it. A handle at 8 with width 85 gives 90; adding a control that ends at
        // 150 gives a width of 150 - 8 + 3 = 145.
        const int right = std::max(g.x() + g.width() - 3, c.x() + c.width());
        const int bottom = std::max(g.y() + g.height() - 3, c.y() + c.height());
        setGeometry(left, top, right - left + 3, bottom - top + 3);
    } else {
        if (control->parentWidget() != parentWidget()) {
            // The rubber band is a child of the old parent and would show in the wrong place;
            // DrawRubberBand creates a new one when needed.
            delete rubberBand_;
            rubberBand_ = nullptr;
            setParent(control->parentWidget());
        }
        band_ = QRect();
        setEnabled(true);
        setGeometry(HandleBoundsOf(control->geometry()));
        // Needed even if the handle was visible before, because setParent hides a widget. Raising
        // it puts it above the controls, so it gets their mouse input.
        show();
        raise();
    }
    controls_.emplace_back(control);
    zone_ = HandleZone::Move;
    // Qt lets only visible widgets grab the mouse. The flag pairs each grab with one release.
    if (!grabbing_ && isVisible()) {
        grabMouse();
        grabbing_ = true;
    }
    update();
}

// Also the starting state set by the constructor. A lock does not survive it, so SetLocked has to
// be called again for the next control.
void TStretchHandle::Detach() {
    HideRubberBand();
    ReleaseMouseGrab();
    controls_.clear();
    locked_ = false;
    dragging_ = false;
    unsetCursor();
    setGeometry(0, 0, 24, 24);
    setEnabled(false);
    hide();
    band_ = QRect();
}

void TStretchHandle::Refit() {
    // With several controls the handle frames their union, which one control's geometry cannot
    // restore. The null test covers a control destroyed while attached.
    if (controls_.size() != 1 || controls_.front() == nullptr) return;
    setGeometry(HandleBoundsOf(controls_.front()->geometry()));
    update();
}

void TStretchHandle::ReleaseMouseGrab() {
    if (!grabbing_) return;
    grabbing_ = false;
    releaseMouse();
}

void TStretchHandle::SetBounds(const QRect& bounds) {
    if (locked_) return;
    const QRect old = geometry();
    const int dl = bounds.x() - old.x();
    const int dt = bounds.y() - old.y();
    const int dw = bounds.width() - old.width();
    const int dh = bounds.height() - old.height();
    // Applying differences keeps the arrangement of several controls. Going from (8, 18) at 80 x
    // 30 to (6, 18) at 85 x 30 moves a control from x = 10 to 8 and widens it from 75 to 80.
    for (const QPointer<QWidget>& control : controls_) {
        if (control == nullptr) continue;
        const QRect c = control->geometry();
        control->setGeometry(c.x() + dl, c.y() + dt, c.width() + dw, c.height() + dh);
    }
    setGeometry(bounds);
    update();
}

void TStretchHandle::StartDrag(QPoint point) {
    // The zone is not set here: the drag uses the one left by the last hover, or Move straight
    // after Attach.
    if (locked_ || !Attached()) return;
    start_ = point;
    dragging_ = true;
}

void TStretchHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Several controls can only be moved together, so they get grey corner squares; a single one
    // is black and also gets the four edge squares.
    const QColor colour = controls_.size() == 1 ? QColor(Qt::black) : QColor(128, 128, 128);
    const QPoint origin = pos();
    for (const QPointer<QWidget>& control : controls_) {
        if (control == nullptr) continue;
        // The control's frame relative to the handle, 2 pixels larger on every side, with
        // right and bottom exclusive.
        const QRect c = control->geometry().translated(-origin);
        const int l = c.x() - 2;
        const int t = c.y() - 2;
        const int r = c.x() + c.width() + 2;
        const int b = c.y() + c.height() + 2;
        const int squares[4][2] = {
            {l, t}, {r - kSquare, t}, {l, b - kSquare}, {r - kSquare, b - kSquare}};
        for (const auto& s : squares)
            painter.fillRect(s[0], s[1], kSquare, kSquare, colour);
        if (controls_.size() != 1) continue;
        // Less 2 centres the 5 pixel square: between 0 and 79 the middle is 39, and the square
        // covers 37 to 41.
        const int mx = (l + r) / 2 - 2;
        const int my = (t + b) / 2 - 2;
        const int middles[4][2] = {{mx, t}, {mx, b - kSquare}, {l, my}, {r - kSquare, my}};
        for (const auto& s : middles)
            painter.fillRect(s[0], s[1], kSquare, kSquare, colour);
    }
}

// A grabbed mouse can report points outside the parent. With the handle at 8 in a parent 200 wide,
// x = 250 is 258 there, is limited to 200 and returns as 192.
QPoint TStretchHandle::Clamped(QPoint point) const {
    const QWidget* parent = parentWidget();
    if (parent == nullptr) return point;
    const QPoint inParent = point + pos();
    const QPoint clamped(std::clamp(inParent.x(), 0, parent->width()),
                         std::clamp(inParent.y(), 0, parent->height()));
    return clamped - pos();
}

void TStretchHandle::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QPoint inParent = point + pos();
    bool onControl = false;
    // The handle's rectangle may include gaps between several controls, so each frame is tested by
    // itself; a press in a gap is passed on.
    for (const QPointer<QWidget>& control : controls_)
        if (control != nullptr && control->geometry().adjusted(-2, -2, 2, 2).contains(inParent))
            onControl = true;
    if (!onControl) {
        PassOn(event);
        return;
    }
    if (event->button() == Qt::LeftButton && !locked_) StartDrag(point);
    event->accept();  // the press stays with the handle
}

void TStretchHandle::mouseMoveEvent(QMouseEvent* event) {
    QPoint point = event->position().toPoint();
    const bool leftDown = (event->buttons() & Qt::LeftButton) != 0;
    // Happens when the press that selected the control went to another widget and Attach then took
    // the mouse: the drag starts at the first move seen here.
    if (leftDown && !dragging_ && !locked_) {
        StartDrag(point);
    } else {
        if (!leftDown) ReleaseMouseGrab();
        const HandleZone zone = controls_.size() == 1 ? HitZone(size(), point) : HandleZone::Move;
        if (dragging_) {
            point = Clamped(point);
            if (zone_ == HandleZone::Move) setCursor(dragCursor_);
            DrawRubberBand(point);
        } else {
            // Updated only between drags, so a drag keeps its zone even when the mouse crosses
            // another square.
            zone_ = zone;
            // Indexed by the value of HandleZone, so the order must match the enum.
            static constexpr Qt::CursorShape kCursors[] = {
                Qt::ArrowCursor,     Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor};
            setCursor(locked_ ? Qt::ForbiddenCursor : kCursors[int(zone)]);
        }
    }
    event->accept();
}

void TStretchHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        PassOn(event);
        return;
    }
    const QPoint point = Clamped(event->position().toPoint());
    // A click without movement must skip this, since snapping alone could shift the control: with
    // grid 8, a handle at 8 would go to 6.
    if (point != start_) SetBounds(Dragged(point));
    HideRubberBand();
    dragging_ = false;
    setCursor(locked_ ? Qt::ForbiddenCursor : Qt::ArrowCursor);
    ReleaseMouseGrab();
    event->accept();  // not a click on the surface below
    // Emitted last, when the new bounds are set and the drag state is cleared, so a slot sees the
    // finished result.
    emit MouseUp();
}

QRect TStretchHandle::Dragged(QPoint point) const {
    const QRect bounds = DraggedBounds(zone_, geometry(), start_, point, gridX_, gridY_);
    const QWidget* parent = parentWidget();
    return zone_ == HandleZone::Move && parent != nullptr ? KeptInside(bounds, parent->size())
                                                          : bounds;
}

void TStretchHandle::DrawRubberBand(QPoint point) {
    QWidget* parent = parentWidget();
    if (parent == nullptr) return;
    // The band outlines the control rather than the handle, hence the conversion. As a child of
    // the parent, the band takes these coordinates unchanged.
    band_ = ControlBoundsOf(Dragged(point));
    if (rubberBand_ == nullptr) rubberBand_ = new QRubberBand(QRubberBand::Rectangle, parent);
    rubberBand_->setGeometry(band_);
    if (!rubberBand_->isVisible()) rubberBand_->show();
    rubberBand_->raise();
}

void TStretchHandle::HideRubberBand() {
    if (rubberBand_ != nullptr && rubberBand_->isVisible()) {
        rubberBand_->hide();
        if (parentWidget() != nullptr) parentWidget()->update();
        update();
    }
    band_ = QRect();
}

void TStretchHandle::PassOn(QMouseEvent* event) {
    unsetCursor();
    QWidget* parent = parentWidget();
    if (parent == nullptr) return;
    const QPoint inParent = event->position().toPoint() + pos();
    QWidget* target = parent;
    QPoint local = inParent;
    // The first visible child containing the point wins; this handle, other handles, the band and
    // separate windows are skipped. With no match the parent itself gets the event.
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget == this || widget == rubberBand_ || widget->isWindow() ||
            !widget->isVisible() || qobject_cast<TStretchHandle*>(widget) != nullptr)
            continue;
        if (widget->geometry().contains(inParent)) {
            target = widget;
            local = inParent - widget->pos();
            break;
        }
    }
    // The press may select another control, which detaches this handle meanwhile.
    QMouseEvent passed(event->type(), QPointF(local), target->mapToGlobal(QPointF(local)),
                       event->button(), event->buttons(), event->modifiers());
    // The grab ends before delivery, so the receiver can take the mouse itself. sendEvent returns
    // only after handling, so the event may live on the stack.
    ReleaseMouseGrab();
    QApplication::sendEvent(target, &passed);
}

void TStretchHandle::keyPressEvent(QKeyEvent* event) {
    QRect g = geometry();
    switch (event->key()) {
        case Qt::Key_Left:
            g.translate(-1, 0);
            break;
        case Qt::Key_Right:
            g.translate(1, 0);
            break;
        case Qt::Key_Up:
            g.translate(0, -1);
            break;
        case Qt::Key_Down:
            g.translate(0, 1);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // Arrow keys bypass both the grid and KeptInside, since the bounds go straight to SetBounds,
    // which ignores them while locked.
    SetBounds(g);
    // The editor takes the new position as after a drag, so that it is not lost.
    if (!locked_) emit MouseUp();
}

bool TStretchHandle::event(QEvent* event) {
    // The arrow keys move the handle rather than the focus.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
            key == Qt::Key_Down) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QWidget::event(event);
}
