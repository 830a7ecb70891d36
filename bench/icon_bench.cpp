// SPDX-License-Identifier: MIT
// How long the icon editor takes per mouse move while a shape is dragged (the inverted
// outline erased and drawn again, and the enlarged view repainted) and for a flood fill of
// the whole picture. Offscreen; not a test: prints medians. Goals: under 4 ms per move,
// under 1 ms per fill.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "iconeditor/ico_editor.h"
#include "iconeditor/icon_shapes.h"
#include "iconeditor/pixel_view.h"
#include "platform/gui/settings_store.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void MoveTo(PixelView* view, QPoint position) {
    QMouseEvent event(QEvent::MouseMove, QPointF(position), view->mapToGlobal(QPointF(position)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;

    SettingsStore settings;
    IconEditorHooks hooks;
    hooks.askYesNo = [](QWidget*, const QString&, const QString&) { return false; };
    TICOEditor editor(settings, hooks);
    editor.show();
    auto* view = editor.findChild<PixelView*>(QStringLiteral("Image4"));
    QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("sbFillEllipse")),
                      Qt::LeftButton);

    // A filled ellipse dragged around the whole picture: each move erases and redraws it.
    std::vector<double> moves;
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    for (int i = 0; i < rounds; ++i) {
        const QPoint to(4 + (i * 7) % 124, 4 + (i * 13) % 124);
        QElapsedTimer timer;
        timer.start();
        MoveTo(view, to);
        view->repaint();
        moves.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));

    // Flood fill of the whole picture, alternating two colours so that every fill works.
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(0xFF808000);
    std::vector<double> fills;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        FloodFill(picture, QPoint(i % 32, (i * 5) % 32), i % 2 == 0 ? 0xFFFF0000 : 0xFF808000);
        fills.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "drag move with repaint: median %.4f ms, worst %.4f ms over %d moves (goal < 4 ms)\n",
        Median(moves), *std::max_element(moves.begin(), moves.end()), rounds);
    std::printf(
        "flood fill of 32 x 32:  median %.4f ms, worst %.4f ms over %d fills (goal < 1 ms)\n",
        Median(fills), *std::max_element(fills.begin(), fills.end()), rounds);
    editor.close();
    return 0;
}
