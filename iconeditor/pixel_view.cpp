// SPDX-License-Identifier: MIT
// The enlarged pixel view.
#include "iconeditor/pixel_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// Paints a small picture enlarged and turns mouse events into signals that carry picture
// coordinates. The picture is replaced only through SetImage, which schedules the repaint; the
// signals leave it untouched.
PixelView::PixelView(QSize imageSize, int factor, QWidget* parent)
    : QWidget(parent), image_(imageSize, QImage::Format_ARGB32), factor_(factor) {
    // A new QImage holds uninitialised pixels.
    image_.fill(Qt::transparent);
    setFixedSize(imageSize * factor);
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PixelView::SetImage(const QImage& image) {
    image_ = image;
    update();
}

QPoint PixelView::ImagePoint(QPointF position) const {
    // A plain cast would truncate towards zero: with factor 10, position -3 must give -1, not
    // pixel 0.
    return QPoint(int(std::floor(position.x() / factor_)), int(std::floor(position.y() / factor_)));
}

void PixelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // No smoothing: each image pixel becomes a sharp block at any device pixel ratio.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), image_.size() * factor_), image_);
}

void PixelView::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(ImagePoint(event->position()), event->button());
}

void PixelView::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(ImagePoint(event->position()));
}

void PixelView::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseUp(ImagePoint(event->position()), event->button());
}
