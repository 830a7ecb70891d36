// SPDX-License-Identifier: MIT
// The 16-colour grid of the icon editor: 8 columns by 2 rows, the left mouse button picks
// the foreground colour and the right one the background colour.
#pragma once

#include <QColor>
#include <QWidget>

class ColourGrid : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kCell = 16;  // device-independent pixels per cell

    explicit ColourGrid(QWidget* parent = nullptr);

    int ForegroundIndex() const { return foreground_; }
    int BackgroundIndex() const { return background_; }
    QColor ForegroundColor() const;
    QColor BackgroundColor() const;
    void SetForegroundIndex(int index);
    void SetBackgroundIndex(int index);

    // The palette index of the cell at a position, or -1 outside the cells.
    int IndexAt(QPoint position) const;

  signals:
    void ColoursChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int foreground_ = 0;   // black
    int background_ = 15;  // white
};
