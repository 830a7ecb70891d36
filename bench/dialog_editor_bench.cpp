// SPDX-License-Identifier: MIT
// How long the dialog editor takes (offscreen) to open on a dialog of 200 elements, to
// follow one mouse-move step of a drag, and to Refresh. Not a test: prints medians.
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dialogeditor/dialog_editor.h"
#include "dialogeditor/stretch_handle.h"
#include "dialogs/dialog_description.h"
#include "dialogs/dlg_form.h"
#include "platform/gui/settings_store.h"
#include "tests/gui/two_hundred_elements.h"

namespace {

// Times the dialog editor as it opens on 200 elements, follows a drag and refreshes. The
// description is parsed and written back to lines once, and each round opens a new editor on a
// copy of them. Mouse events sent to the window of the design copy drag one button in small steps,
// each timed alone, before Refresh is timed and the editor is dismissed. The samples gather in
// three lists, whose medians are printed at the end.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    // Settings go to a temporary directory, so the user's own neither affect the times nor get
    // changed. The 1 replaces any value already set, and config must outlive the store that uses
    // its path.
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    // The 200 controls one per line, as the editor writes them.
    const DialogModel model = ParseDialog({FromUtf8(TwoHundredElements("Bench", "Open|Save", 10))});
    const std::vector<Text> lines = WriteDialog(model);
    SettingsStore settings;
    DialogEditorHooks hooks;
    hooks.showMessage = [](const QString&, const QString&, int) { return 1; };

    std::vector<double> open, step, refresh;
    for (int round = 0; round < rounds; ++round) {
        // A new copy for each round means that changes the editor makes to its buffer cannot reach
        // the next round.
        std::vector<Text> buffer = lines;
        QElapsedTimer timer;
        timer.start();
        {
            TDlgEditor editor(nullptr, settings, buffer, hooks);
            editor.show();
            // This sample covers both the constructor and show, since the timer started before the
            // editor existed.
            open.push_back(Ms(timer));
            TDlgForm* copy = editor.DesignCopy();
            auto* b0 = qobject_cast<QWidget*>(copy->FindComponent(U"B0")->object.data());
            QWindow* window = copy->windowHandle();
            // The events go to the window, so a point inside the button is converted to the form's
            // coordinates.
            const QPoint at = b0->mapTo(copy, QPoint(10, 10));
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            // Each step moves one pixel right and half a pixel down, rounded down, so the 40th
            // ends at (40, 20), where the button is released. The default 20 rounds give 800 step
            // samples.
            for (int i = 1; i <= 40; ++i) {
                timer.restart();
                QTest::mouseMove(window, at + QPoint(i, i / 2));
                step.push_back(Ms(timer));
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(40, 20));
            timer.restart();
            editor.Refresh();
            refresh.push_back(Ms(timer) - 200.0);  // without its fixed wait
            editor.done(QDialog::Rejected);
        }
        // The editor has been destroyed at the end of the inner block, and events still pending
        // are handled here, outside any timed stretch.
        QCoreApplication::processEvents();
    }
    std::printf("dialog editor, 200 elements, %d rounds (medians):\n", rounds);
    std::printf("  open (read + build + show)   %8.2f ms\n", Median(open));
    std::printf("  one drag step (mouse move)   %8.3f ms\n", Median(step));
    std::printf("  Refresh, without its 200 ms  %8.2f ms\n", Median(refresh));
    return 0;
}
