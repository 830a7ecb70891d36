// gvmakeexe: the command-line form of Create EXE by itself (grovane --create-exe).
#include <QCoreApplication>
#include <QStringList>

#include "exebuilder/create_exe_command.h"

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args.push_back(QString::fromLocal8Bit(argv[i]));
    return CreateExeCommandLine(args);
}
