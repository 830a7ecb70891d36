// SPDX-License-Identifier: MIT
// A widget that shows a small image enlarged by a whole factor, pixel for pixel, and
// reports mouse presses, moves and releases in the image's coordinates.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

class PixelView : public QWidget {
    Q_OBJECT

  public:
    // The widget is the image's size times the factor in device-independent pixels; on a
    // high-density display every image pixel covers a whole block of device pixels.
    PixelView(QSize imageSize, int factor, QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    int Factor() const { return factor_; }

    // The image coordinates of a position in the widget: divided by the factor and rounded
    // down, so positions left of or above the widget give negative coordinates.
    QPoint ImagePoint(QPointF position) const;

  signals:
    void MouseDown(QPoint point, Qt::MouseButton button);
    void MouseMove(QPoint point);
    void MouseUp(QPoint point, Qt::MouseButton button);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage image_;
    int factor_;
};
