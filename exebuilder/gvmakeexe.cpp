// gvmakeexe: the command-line form of Create EXE by itself (grovane --create-exe), and
// the Create EXE dialog for a saved script (gvmakeexe --dialog SCRIPT.gvc).
#include <QApplication>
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
    if (args.isEmpty() || args.front() != "--dialog") return CreateExeCommandLine(args);
    if (args.size() != 2) {
        std::fputs("usage: gvmakeexe --dialog SCRIPT.gvc\n", stderr);
        return 64;
    }
    QApplication application(argc, argv);
    SettingsStore settings;
    OpenMakeExeDialog(nullptr, args[1], settings,
                      [](const QString& topic) { ShowHelpTopic(topic); });
    return 0;
}
