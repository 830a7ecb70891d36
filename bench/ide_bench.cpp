// SPDX-License-Identifier: MIT
// Benchmarks of the environment on Qt's offscreen platform: opening a 100,000-line script,
// typing into it, the check after a pause in typing (10,000 and 100,000 lines), Run of the
// interpreter's counting loop, and a traced run with the debug window showing 26 variables and a
// list of 100 items.
//
// Build on request: ninja ide_bench, then run bench/ide_bench [GVRUN]. With the path of
// gvrun, the counting loop also runs under gvrun --console for the comparison.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ide/check_marks.h"
#include "ide/main_window.h"
#include "ide/script_window.h"
#include "platform/gui/settings_store.h"
#include "platform/registry_store.h"

namespace {

const char kBenchFolder[] = GROVANE_BENCH_FOLDER;

QString Write(const QTemporaryDir& folder, const char* name, const std::string& text) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
}

double Milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The wall time of gvrun --console on a script, in milliseconds.
double GvrunMilliseconds(const QString& gvrun, const QString& script) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(gvrun, {QStringLiteral("--console"), script});
    process.waitForFinished(-1);
    return Milliseconds(timer);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir folder;
    setenv("XDG_CONFIG_HOME", folder.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    const QString gvrun = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    platform::RegistryStore registry(
        folder.filePath(QStringLiteral("registry.sqlite")).toStdString());
    SettingsStore settings(registry);
    settings.WriteInt("Program", "DBList", 1);
    IdePrompts prompts;
    prompts.messagePauseMs = 0;
    prompts.messageBox = [](const QString&, const QString&, int) { return 1; };
    prompts.execDialog = [](QDialog&) { return 1; };
    TMainWin window(settings, {}, prompts);
    window.show();

    // 1. Open a 100,000-line script and show it.
    std::string big;
    const int lineCount =
        std::getenv("IDE_BENCH_LINES") ? std::atoi(std::getenv("IDE_BENCH_LINES")) : 100000;
    for (int i = 0; i < lineCount; ++i)
        big += "%A = @SUBSTR(%B," + std::to_string(i % 50) + ",3) REM line " + std::to_string(i) +
               "\n";
    const QString bigPath = Write(folder, "big.gvc", big);
    QElapsedTimer timer;
    timer.start();
    window.OpenPath(bigPath);
    window.ScriptWindow()->Editor()->viewport()->repaint();
    QCoreApplication::processEvents();
    std::printf("open 100,000 lines and show them:  %8.1f ms   (goal < 1000 ms)\n",
                Milliseconds(timer));

    // 2. Typing in the middle of it, each key painted.
    ScriptEditor* editor = window.ScriptWindow()->Editor();
    editor->setCursorPosition(50000, 10);
    editor->ensureLineVisible(50000);
    QCoreApplication::processEvents();
    const int keys = 300;
    double worst = 0;
    timer.start();
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer one;
        one.start();
        QTest::keyClick(editor, char('a' + i % 26));
        editor->viewport()->repaint();
        worst = std::max(worst, Milliseconds(one));
    }
    std::printf("typing, per key (painted):         %8.2f ms   worst %.2f ms   (goal < 16 ms)\n",
                Milliseconds(timer) / keys, worst);

    // 2b. The check a pause after typing stops: the lines read from the editor, checked,
    // and the margin marks and underlines renewed, on the GUI thread. The 100,000-line
    // script above, then one of 10,000 lines with a mistake every 100 lines.
    auto checkMedian = [&window](int rounds) {
        std::vector<double> took;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer one;
            one.start();
            window.ScriptWindow()->Checks().CheckNow();
            took.push_back(Milliseconds(one));
        }
        std::sort(took.begin(), took.end());
        return took[took.size() / 2];
    };
    std::printf("check after a pause, %d lines:  %8.1f ms   (%zu findings)\n", lineCount,
                checkMedian(5), window.ScriptWindow()->Checks().Findings().size());
    std::string tenThousand;
    for (int i = 0; i < 10000; ++i)
        tenThousand += i % 100 == 99 ? "GOTO missing" + std::to_string(i) + "\n"
                       : i % 2 == 0  ? ":l" + std::to_string(i) + "\n"
                                     : "%A = @SUBSTR(%B,1,3)\n";
    window.OpenPath(Write(folder, "ten_thousand.gvc", tenThousand));
    QCoreApplication::processEvents();
    std::printf("check after a pause, %d lines:   %8.1f ms   (%zu findings; goal < 16 ms)\n",
                window.ScriptWindow()->LineCount() - 1, checkMedian(9),
                window.ScriptWindow()->Checks().Findings().size());

    // 3. Run of the counting loop against gvrun --console.
    const QString count =
        QString::fromLatin1(kBenchFolder) + QStringLiteral("/interpreter/count.gvc");
    window.OpenPath(count);
    timer.start();
    window.RunHandler(TMainWin::RunKind::Run);
    const double inside = Milliseconds(timer);
    std::printf("count.gvc with Run:                %8.1f ms\n", inside);
    if (!gvrun.isEmpty()) {
        const QString startup =
            QString::fromLatin1(kBenchFolder) + QStringLiteral("/interpreter/startup.gvc");
        double best = 1e12;
        double bestStartup = 1e12;
        for (int i = 0; i < 3; ++i) {
            best = std::min(best, GvrunMilliseconds(gvrun, count));
            bestStartup = std::min(bestStartup, GvrunMilliseconds(gvrun, startup));
        }
        const double loop = best - bestStartup;
        std::printf("count.gvc with gvrun --console:    %8.1f ms   (%.1f ms without start-up)\n",
                    best, loop);
        std::printf("environment speed / gvrun's:       %8.0f %%   (goal >= 80 %%)\n",
                    100.0 * loop / inside);
    }

    // 4. A traced run with the debug window: 26 variables, a list of 100 items.
    std::string traced;
    for (char c = 'A'; c <= 'Z'; ++c)
        traced += std::string("%") + c + " = " + c + "\n";
    traced +=
        "LIST 1,CREATE\n%N = 0\nREPEAT\nLIST 1,ADD,item %N\n%N = @SUCC(%N)\nUNTIL @EQUAL(%N,100)\n";
    traced += "BREAK\n%N = 0\nREPEAT\n%N = @SUCC(%N)\n%Q = @SUM(%N,1)\nUNTIL @EQUAL(%N,1000)\n";
    window.OpenPath(Write(folder, "traced.gvc", traced));
    window.RunHandler(TMainWin::RunKind::Run);  // up to the BREAK: variables and list filled
    window.actDebugWindow->setChecked(true);
    window.ToggleDebugWindow();
    const int lines = 3 * 1000 + 1;  // three lines per pass, the last UNTIL ends it
    timer.start();
    window.RunHandler(TMainWin::RunKind::Continue);
    const double tracedMs = Milliseconds(timer);
    std::printf("traced run, debug window with %d rows: %6.0f lines/s   (goal >= 500)\n",
                int(window.WatchWindow()->Rows().size()), lines / (tracedMs / 1000.0));
    return 0;
}
