// SPDX-License-Identifier: MIT
// gvmakeexe: the command-line form of Create EXE by itself (grovane --create-exe), and
// the Create EXE dialog for a saved script (gvmakeexe --dialog SCRIPT.gvc).
#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#include "exebuilder/create_exe_command.h"
#include "exebuilder/make_exe_dlg.h"
#include "help/help_window.h"
#include "platform/gui/settings_store.h"

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]));
    // The program names itself by its own file name, as the user called it.
    const QString self =
        QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "gvmakeexe")).fileName();
    if (args.isEmpty() || args.front() != "--dialog") return CreateExeCommandLine(args, self);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s --dialog SCRIPT.gvc\n", self.toLocal8Bit().constData());
        return 64;
    }
    QApplication application(argc, argv);
    SettingsStore settings;
    OpenMakeExeDialog(nullptr, args[1], settings,
                      [](const QString& topic) { ShowHelpTopic(topic); });
    return 0;
}
