// SPDX-License-Identifier: MIT
// grovane: the development environment's start-up.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "dialogeditor/dialog_editor_entry.h"
#include "dialogs/dlg_form.h"
#include "engine/program_starting.h"
#include "exebuilder/create_exe_command.h"
#include "exebuilder/make_exe_dlg.h"
#include "help/help_window.h"
#include "iconeditor/icon_editor_program.h"
#include "ide/dialog_editor_command.h"
#include "ide/ide_application.h"
#include "ide/main_window.h"
#include "ide/splash_screen.h"
#include "ide/tool_programs.h"
#include "platform/gui/desktop_platform.h"
#include "platform/gui/settings_store.h"
#include "platform/program_version.h"

namespace {

const char kUsage[] =
    "usage: grovane [--no-splash] [--] [SCRIPT...]\n"
    "       grovane --icon-editor [FILE]\n"
    "       grovane --create-exe SCRIPT.gvc [--output FILE] [--integrated | --launcher]\n"
    "                            [--16-bit | --32-bit] [--icon FILE.ico | --no-icon]\n"
    "Starts the Visual Grovane development environment, with SCRIPT open when given.\n"
    "  --no-splash    start without the splash screen\n"
    "  --icon-editor  run the icon editor on its own, on FILE when given\n"
    "  --create-exe   build a program from SCRIPT without any window\n"
    "  -h, --help     show this text\n"
    "  -v, --version  show the release and the licence\n";

DialogEditorHooks DesignerHooks() {
    DialogEditorHooks hooks;
    hooks.showHelp = [](const QString& topic) { ShowHelpTopic(topic); };
    return hooks;
}

// The tools of the environment that are part of this program, one line each; a tool that
// is not wired here leaves its menu entries out.
ExternalTools EnvironmentTools(SettingsStore& settings) {
    ExternalTools tools;
    tools.helpTopic = [](const QString& topic) { ShowHelpTopic(topic); };
    tools.helpContents = [] { ShowHelpContents(); };
    tools.helpSearch = [](const QString& key) { ShowHelpSearch(key); };
    tools.helpTutorial = [] { ShowTutorial(); };
    tools.helpOnHelp = [] { ShowHowToUseHelp(); };
    tools.dialogEditor = [&settings](QWidget* parent, std::vector<QString>& lines) {
        std::vector<Text> buffer = TextLines(lines);
        if (!EditDialogLines(parent, settings, buffer, DesignerHooks())) return false;
        lines = QStringLines(buffer);
        return true;
    };
    tools.dialogWizard = [&settings](QWidget* parent, std::vector<QString>& script) {
        std::optional<std::vector<Text>> generated =
            RunDialogWizard(parent, settings, DesignerHooks());
        if (!generated) return false;
        script = QStringLines(*generated);
        return true;
    };
    tools.iconEditor = [&settings](QWidget* parent) {
        IconEditorHooks hooks;
        hooks.showHelp = [](const QString& topic) { ShowHelpTopic(topic); };
        OpenIconEditor(parent, settings, hooks);
    };
    tools.createExe = [&settings](QWidget* parent, const QString& caption) {
        OpenMakeExeDialog(parent, caption, settings,
                          [](const QString& topic) { ShowHelpTopic(topic); });
    };
    // Window Spy through the runtime, as the other tool programs run, without waiting.
    tools.windowSpy = [] {
        const QString spy = ToolProgramPath(QStringLiteral("WinSpy"));
        const QString runtime = ToQString(FindRuntime(false));
        if (!spy.isEmpty() && !runtime.isEmpty()) QProcess::startDetached(runtime, {spy});
    };
    return tools;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = platform::ProgramFileName(argv[0]);
    // The modes in which grovane runs one of its tools without the environment are
    // recognised here, before any window exists, each as one branch; the words after the
    // mode's option are the tool's. --create-exe builds a program from a script (Create
    // EXE from the command line).
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--icon-editor") == 0)
            return RunIconEditorProgram(i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1])
                                                     : QString());
        if (std::strcmp(argv[i], "--create-exe") == 0) {
            QStringList args;
            for (int j = i; j < argc; ++j)
                args.push_back(QString::fromLocal8Bit(argv[j]));
            return CreateExeCommandLine(args);
        }
    }

    QCommandLineParser parser;
    const QCommandLineOption noSplashOption(QStringLiteral("no-splash"));
    parser.addOption(noSplashOption);
    if (const std::optional<int> status = platform::ReadCommandLine(
            parser, platform::CommandLineWords(argc, argv), name, kUsage, true))
        return *status;
    const bool splash = !parser.isSet(noSplashOption);
    const QStringList scripts = parser.positionalArguments();

    if (!platform::ChooseDesktopPlatform()) return 1;
    IdeApplication app(argc, argv);
    platform::RestorePlatformChoice();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.grovane.Grovane"));
    // The application title is the main window's caption; no display name is set, so the
    // desktop shows every window title exactly as the environment gives it.
    IdeApplication::setApplicationName(QStringLiteral("grovane"));
    IdeApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();

    TSplashScreen* splashScreen = nullptr;
    if (splash) {
        splashScreen = new TSplashScreen;
        splashScreen->show();
        splashScreen->repaint();
        IdeApplication::processEvents();
    }

    SettingsStore settings;
    TMainWin mainWin(settings, EnvironmentTools(settings), IdePrompts::Desktop(), scripts);
    app.exceptionHandler = [&mainWin](const QString& message) { mainWin.AppException(message); };
    // The program ends with its main window, whatever the other windows say: quit() would
    // ask them, and a paused script's dialog refuses to close.
    QObject::connect(&mainWin, &TMainWin::closed, &app, [] { QCoreApplication::exit(0); });

    auto start = [&mainWin] {
        mainWin.show();
        mainWin.TipOfDay();
    };
    if (splashScreen != nullptr) {
        // The splash closes after 2.5 s or at a click; the environment appears then.
        QObject::connect(splashScreen, &QObject::destroyed, &mainWin, start);
        QTimer::singleShot(2500, splashScreen, &QWidget::close);
    } else {
        start();
    }
    const int status = IdeApplication::exec();
    // The windows write their settings as they go: within a bound of their own.
    settings.BeginExit();
    CloseHelpWindow();
    return status;
}
