// SPDX-License-Identifier: MIT
// gvicon: the icon editor on its own, the same program as `grovane --icon-editor [FILE]`.
#include <QApplication>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <string>

#include "iconeditor/icon_editor_program.h"
#include "platform/gui/desktop_platform.h"
#include "platform/program_version.h"

namespace {

// Settles the command line first, then sets up Qt and hands at most one file name to the editor.
constexpr int kExitUsage = 64;

std::string Usage(const std::string& name) {
    return "usage: " + name +
           " [--] [FILE]\n"
           "Draws a 32 x 32, 16-colour icon. FILE is an .ico file to open (or to create\n"
           "when it does not exist yet) or a bitmap to import.\n"
           "  -h, --help     show this text\n"
           "  -v, --version  show the release and the licence\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = platform::ProgramFileName(argv[0]);
    QCommandLineParser parser;
    // A returned status ends the program here, before any display is needed.
    if (const std::optional<int> status = platform::ReadCommandLine(
            parser, platform::CommandLineWords(argc, argv), name, Usage(name)))
        return *status;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fputs(Usage(name).c_str(), stderr);
        return kExitUsage;
    }

    // The platform has to be settled before QApplication is constructed, because the constructor
    // loads it.
    if (!platform::ChooseDesktopPlatform()) return 1;
    QApplication application(argc, argv);
    platform::RestorePlatformChoice();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.grovane.Grovane"));
    QApplication::setApplicationName(QStringLiteral("Visual Grovane"));
    // On Unix, QApplication takes the locale from the environment, so the decimal point for C
    // functions is set back after it.
    std::setlocale(LC_NUMERIC, "C");
    // Without a file argument, value(0) gives an empty string.
    return RunIconEditorProgram(files.value(0));
}
