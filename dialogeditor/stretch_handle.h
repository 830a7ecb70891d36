// SPDX-License-Identifier: MIT
// TStretchHandle: the eight squares around the selected control of a design copy, and
// the moving and sizing of that control on a grid.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QRubberBand;

// The handle numbers: 0 moves the whole control, the others size it from one corner or
// one edge.
enum class HandleZone : int {
    Move = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomRight = 4,
    Top = 5,
    Left = 6,
    Bottom = 7,
    Right = 8,
};

// The handle's bounds for a control's bounds: 2 pixels more to the left and the top, 3 to
// the right and the bottom; and back.
QRect HandleBoundsOf(const QRect& control);
QRect ControlBoundsOf(const QRect& handle);

// The zone of a point of a handle of the given size (handle coordinates): a coordinate is
// at an edge when it is less than 5 pixels from it, at the middle when less than 3 pixels
// from half the size. Zones are tried corner by corner, then edge by edge, and a later
// match replaces an earlier one.
HandleZone HitZone(QSize handle, QPoint point);

// The handle's new bounds when the mouse went from start to point while dragging zone:
// positions snap down to the grid (integer division, truncating towards zero), sizes
// snap the same way, and no side gets shorter than 5 pixels.
QRect DraggedBounds(HandleZone zone, const QRect& bounds, QPoint start, QPoint point, int gridX,
                    int gridY);

// Handle bounds moved so that the control they frame lies wholly inside a parent of the
// given size (at its top-left corner when it is larger than the parent).
QRect KeptInside(const QRect& handle, QSize parent);

// A windowed control that lies over the control(s) attached to it and paints only its
// squares, so the control shows through. Pressing inside the control's frame and
// dragging moves it (or, on a square, sizes it); the control itself only moves when the
// mouse button is released, while a rubber band shows its frame to be. The arrow keys
// move it by one pixel. MouseUp is sent after every drag and every such move. A press outside the
// frame goes to the control under the mouse, or to the design copy's surface.
class TStretchHandle : public QWidget {
    Q_OBJECT

  public:
    explicit TStretchHandle(QWidget* owner);

    bool Locked() const { return locked_; }
    void SetLocked(bool locked);
    int GridX() const { return gridX_; }
    int GridY() const { return gridY_; }
    // Grid steps lie between 1 and 32 pixels.
    void SetGridX(int step);
    void SetGridY(int step);
    // True when either step is above 1; setting it makes both steps 8 (true) or 1.
    bool SnapToGrid() const { return gridX_ > 1 || gridY_ > 1; }
    void SetSnapToGrid(bool snap);
    Qt::CursorShape DragCursor() const { return dragCursor_; }
    void SetDragCursor(Qt::CursorShape cursor) { dragCursor_ = cursor; }

    // Lays the handle over control (no control, or one already attached: nothing) and
    // takes the mouse, so that the press that selected the control can go on as a drag.
    void Attach(QWidget* control);
    // Removes every control; the handle becomes 24 x 24, disabled and invisible.
    void Detach();
    bool Attached() const { return !controls_.empty(); }
    // Lays the handle over its one attached control again after the control changed its
    // geometry, without moving the control.
    void Refit();
    const std::vector<QPointer<QWidget>>& Controls() const { return controls_; }

    // Sets the handle's bounds; the attached controls move and size by the same
    // differences, unless the handle is locked (then neither moves).
    void SetBounds(const QRect& bounds);

    // Starts moving the attached control from point (handle coordinates), as a press on
    // the control does; used when the press that selected the control continues.
    void StartDrag(QPoint point);
    bool Dragging() const { return dragging_; }
    HandleZone CurrentZone() const { return zone_; }
    // While dragging: the control's frame to be, in the parent's coordinates.
    QRect RubberBand() const { return band_; }

  signals:
    // A drag ended (HandleMouseUp), or an arrow key moved the control.
    void MouseUp();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QPoint Clamped(QPoint point) const;
    // The handle's bounds for a drag to point: a moved control stays wholly inside the
    // parent, a sized one ends at the point.
    QRect Dragged(QPoint point) const;
    void DrawRubberBand(QPoint point);
    void HideRubberBand();
    // Passes a press or release outside the control's frame on to what lies under it.
    void PassOn(QMouseEvent* event);
    void ReleaseMouseGrab();

    std::vector<QPointer<QWidget>> controls_;
    bool locked_ = false;
    int gridX_ = 1;
    int gridY_ = 1;
    Qt::CursorShape dragCursor_ = Qt::SizeAllCursor;
    QPoint start_;
    bool dragging_ = false;
    bool grabbing_ = false;
    HandleZone zone_ = HandleZone::Move;
    QRect band_;
    QRubberBand* rubberBand_ = nullptr;
};
