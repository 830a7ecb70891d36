// SPDX-License-Identifier: MIT
// A small framed panel filled with one colour that reports the button of a click.
#pragma once

#include <QColor>
#include <QFrame>

class ColourPanel : public QFrame {
    Q_OBJECT

  public:
    explicit ColourPanel(QColor colour, QWidget* parent = nullptr);

    QColor Colour() const { return colour_; }
    void SetColour(QColor colour);

  signals:
    // Sent when a mouse button is released over the panel.
    void Released(Qt::MouseButton button);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QColor colour_;
};
