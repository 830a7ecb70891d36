// SPDX-License-Identifier: MIT
// TSplashScreen and TAboutBox: the start-up picture and the About box.
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>

// The product notice line both windows show.
QString ProductNotice();

// A borderless 400 x 200 picture centred on the screen, with the notice line near its
// lower edge. A click closes it early; closed says it is gone.
class TSplashScreen : public QWidget {
    Q_OBJECT

  public:
    TSplashScreen();
    std::function<void()> closed;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// "About Visual Grovane": the program icon, the name in bold, the version, the notice
// line and OK.
class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget* parent = nullptr);
};
