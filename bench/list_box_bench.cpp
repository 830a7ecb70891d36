// SPDX-License-Identifier: MIT
// How a dialog's list box behaves with 400,000 rows: the time to fill it, to select its
// last row, and to scroll and repaint it a page or a jump at a time. Not a test: prints
// medians. Runs on the platform QT_QPA_PLATFORM names (offscreen when unset).
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

std::vector<Text> Rows(int count) {
    std::vector<Text> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(Ascii("log line " + std::to_string(i) + " something happened here"));
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 400000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    std::vector<double> fill, last, clear;
    std::vector<double> page, jump;
    std::mt19937 random(7);
    for (int round = 0; round < rounds; ++round) {
        TListBox box(nullptr);
        box.resize(400, 300);
        box.show();
        QCoreApplication::processEvents();
        std::vector<Text> rows = Rows(count);

        QElapsedTimer timer;
        timer.start();
        AddListItems(box, std::move(rows));
        QCoreApplication::processEvents();  // the view lays out and paints
        fill.push_back(Milliseconds(timer));

        timer.restart();
        box.SelectRow(count - 1);
        box.scrollToItem(box.item(count - 1));
        box.viewport()->repaint();
        last.push_back(Milliseconds(timer));

        // Page steps from the top and random jumps, each painted before the next.
        QScrollBar* bar = box.verticalScrollBar();
        for (int step = 0; step < 200; ++step) {
            timer.restart();
            bar->setValue(step * bar->pageStep());
            box.viewport()->repaint();
            page.push_back(Milliseconds(timer));
        }
        for (int step = 0; step < 200; ++step) {
            timer.restart();
            bar->setValue(int(random() % unsigned(bar->maximum() + 1)));
            box.viewport()->repaint();
            jump.push_back(Milliseconds(timer));
        }

        timer.restart();
        box.clear();
        clear.push_back(Milliseconds(timer));
    }
    std::printf("list box of %d rows (%s), medians of %d rounds:\n", count,
                qPrintable(QGuiApplication::platformName()), rounds);
    std::printf("  fill (AddListItems + layout) %8.1f ms\n", Median(fill));
    std::printf("  select and show the last row %8.2f ms\n", Median(last));
    std::printf("  scroll a page and repaint    %8.3f ms\n", Median(page));
    std::printf("  jump anywhere and repaint    %8.3f ms\n", Median(jump));
    std::printf("  clear                        %8.1f ms\n", Median(clear));
    return 0;
}
