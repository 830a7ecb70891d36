// SPDX-License-Identifier: MIT
// Opening one script in the environment's script window on Qt's offscreen platform: the
// milliseconds from File > Open to the text painted, printed alone on one line, for
// bench/run_ide_open.py to compare with a Tk text widget reading the same file.
//
// Build on request: ninja ide_open_bench, then run bench/ide_open_bench FILE.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "ide/main_window.h"
#include "ide/script_window.h"
#include "platform/gui/settings_store.h"
#include "platform/registry_store.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ide_open_bench FILE\n");
        return 2;
    }
    QTemporaryDir folder;
    setenv("XDG_CONFIG_HOME", folder.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);

    platform::RegistryStore registry(
        folder.filePath(QStringLiteral("registry.sqlite")).toStdString());
    SettingsStore settings(registry);
    IdePrompts prompts;
    prompts.messagePauseMs = 0;
    prompts.messageBox = [](const QString&, const QString&, int) { return 1; };
    prompts.execDialog = [](QDialog&) { return 1; };
    TMainWin window(settings, {}, prompts);
    window.show();
    QCoreApplication::processEvents();
    window.ScriptWindow()->Editor()->viewport()->repaint();

    QElapsedTimer timer;
    timer.start();
    window.OpenPath(path);
    window.ScriptWindow()->Editor()->viewport()->repaint();
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (window.ScriptWindow()->Document().LineCount() < 2) {
        std::fprintf(stderr, "ide_open_bench: %s did not open\n", argv[1]);
        return 1;
    }
    std::printf("%.3f\n", ms);
    return 0;
}
