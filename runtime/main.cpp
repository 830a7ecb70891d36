// SPDX-License-Identifier: MIT
// gvrun: runs a script as a desktop program, or in a terminal with --console.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checker/check_command.h"
#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "platform/gui/application.h"
#include "platform/program_version.h"
#include "platform/terminal_text.h"
#include "runtime/dap_adapter.h"
#include "runtime/hosts.h"
#include "runtime/libraries.h"
#include "runtime/script_source.h"
#include "runtime/window_icon.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitSoftware = 70;
constexpr int kExitIoError = 74;
constexpr int kExitInterrupted = 130;

std::string Usage(const std::string& name) {
    return "usage: " + name +
           " [--console] FILE [PARAMETER...]\n"
           "       " +
           name +
           " --check FILE...\n"
           "       " +
           name +
           " --dap\n"
           "Runs the script FILE; the parameters become %1 to %9.\n"
           "  --console      run in the terminal: INFO writes to standard output, WARN to\n"
           "                 standard error, and a script error is reported on standard error\n"
           "  --check        run nothing: report the mistakes the scripts' text shows, as\n"
           "                 FILE:LINE:COLUMN: error|warning: message (exit 0 without errors,\n"
           "                 1 with errors, 2 when a file cannot be read)\n"
           "  --dap          be a debug adapter: the Debug Adapter Protocol on standard\n"
           "                 input and output (an editor starts it to debug a script)\n"
           "  -h, --help     show this text\n"
           "  -v, --version  show the release and the licence\n"
           "  --             ends the options: the next word is FILE even if it begins with -\n";
}

// The options before FILE. Everything from FILE on is the script's: the parameters are
// the program's own words, unchanged, whatever they look like. Returns the exit status
// when the program ends here (help, version, a usage error, an unreadable FILE).
std::optional<int> ParseCommandLine(int argc, char** argv, bool& console,
                                    std::optional<ScriptSource>& source,
                                    std::vector<std::string>& parameters) {
    const std::string name = platform::ProgramFileName(argv[0]);
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption consoleOption(QStringLiteral("console"));
    const QCommandLineOption checkOption(QStringLiteral("check"));
    const QCommandLineOption dapOption(QStringLiteral("dap"));
    parser.addOptions({consoleOption, checkOption, dapOption});
    if (const std::optional<int> status = platform::ReadCommandLine(
            parser, platform::CommandLineWords(argc, argv), name, Usage(name)))
        return status;
    if (parser.isSet(dapOption)) return RunDebugAdapter();
    console = parser.isSet(consoleOption);
    // The positional words are the last ones of the command line, FILE first.
    const int positional = int(parser.positionalArguments().size());
    if (positional == 0) {
        std::fputs(Usage(name).c_str(), stderr);
        return kExitUsage;
    }
    const int first = argc - positional;
    if (parser.isSet(checkOption))
        return CheckFiles(std::vector<std::string>(argv + first, argv + argc), stdout, stderr);
    int status = 0;
    if (!(source = LoadScriptSource(argv[first], status))) return status;
    parameters.assign(argv + first + 1, argv + argc);
    return std::nullopt;
}

// A console run's messages went to standard output: a write that failed there (a full
// disk, a closed pipe) is said once, and the run ends with status 74 unless it failed
// already.
int CheckStandardOutput(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n",
                 platform::ProgramFileName(nullptr).c_str(), std::strerror(errno));
    return status == 0 ? kExitIoError : status;
}

int ExitStatusFor(int code) {
    if (code == int(ScriptError::StoppedByUser)) return kExitInterrupted;
    return code > 255 ? 255 : code;
}

// Prints FILE:LINE: error CODE: MESSAGE and, indented by two blanks, the line's text and
// the error's detail when it has one, with control characters written out so that a
// script line cannot drive the terminal.
void PrintErrorReport(const std::string& file, int lineNumber, TextView lineText, int code,
                      TextView detail) {
    using platform::EscapeForTerminal;
    std::fprintf(stderr, "%s:%d: error %d: %s\n  %s\n", EscapeForTerminal(file).c_str(), lineNumber,
                 code, EscapeForTerminal(ErrorMessage(code)).c_str(),
                 EscapeForTerminal(ToUtf8(lineText)).c_str());
    if (!detail.empty()) std::fprintf(stderr, "  %s\n", EscapeForTerminal(ToUtf8(detail)).c_str());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // An integrated program runs the script appended to itself; all its arguments are the
    // script's parameters.
    int sourceStatus = 0;
    std::optional<ScriptSource> source = LoadOwnScriptSource(sourceStatus);
    if (sourceStatus != 0) return sourceStatus;
    bool console = false;
    std::vector<std::string> parameters;
    if (!source) {
        const std::optional<int> status = ParseCommandLine(argc, argv, console, source, parameters);
        if (status) return *status;
    } else {
        parameters.assign(argv + 1, argv + argc);
    }
    if (source->packaged && PackagedConsoleRequested()) console = true;
    const std::string file = source->file;

    // The desktop host needs its application before any window; the console host starts
    // without one, and whatever needs Qt's event loop there creates it on the offscreen
    // platform.
    platform::SetOffscreenApplication(console);
    // The application goes before the program ends, not among the static objects at exit,
    // when parts of Qt it still needs are already gone.
    struct ApplicationScope {
        ~ApplicationScope() { platform::DestroyApplication(); }
    } applicationScope;
    if (!console) {
        static const std::string hint =
            source->packaged
                ? std::string("with GROVANE_CONSOLE=1 it runs in a terminal")
                : platform::ProgramFileName(argv[0]) + " --console runs a script in a terminal";
        platform::SetDesktopIdentity("org.grovane.Gvrun", hint.c_str(),
                                     source->packaged ? source->file.c_str() : nullptr);
        // Screen readers name the program by its script, not by the runtime.
        platform::SetAccessibleApplicationName(QFileInfo(ToQString(source->caption)).fileName());
        platform::EnsureApplication();
        ApplyProgramWindowIcon(*source);
    }

    const Text caption = source->caption;
    std::unique_ptr<EngineHost> host;
    DesktopHost* desktopHost = nullptr;
    if (console) {
        host = std::make_unique<ConsoleHost>(caption);
    } else {
        auto desktop = std::make_unique<DesktopHost>();
        desktop->SetScriptCaption(caption);
        desktop->SetStopOnInterrupt(true);
        desktop->SetKeepHelpOpen(true);
        desktopHost = desktop.get();
        host = std::move(desktop);
    }
    ScriptEngine engine(*host);
    FunctionEvaluator evaluator(engine);
    OpenRuntimeLibraries(engine, evaluator);
    InstallInterruptHandler();

    engine.PrepareRun(JoinParameters(parameters));
    const RunResult result = RunAsProgram(engine, std::move(source->script));
    // A report shows its line's text: the one line decoded for it.
    const ScriptText& lines = engine.ScriptLines();
    if (result.status == RunStatus::Unexpected) {
        const int lineNumber = result.reportLine + 1;
        TextView text = size_t(result.reportLine) < lines.size()
                            ? TrimControl(lines[size_t(result.reportLine)])
                            : TextView();
        std::fprintf(stderr, "%s:%d: Unexpected error: %s\n  %s\n",
                     platform::EscapeForTerminal(file).c_str(), lineNumber,
                     platform::EscapeForTerminal(ToUtf8(result.message)).c_str(),
                     platform::EscapeForTerminal(ToUtf8(text)).c_str());
        return CheckStandardOutput(kExitSoftware);
    }

    const int code = result.errorCode;
    if (code <= 0 || code == int(ScriptError::BreakpointReached)) return CheckStandardOutput(0);
    // The line that ran last: after an error that is the failing line (the line index
    // has moved one past it), after a Stop it is where the run was when it stopped.
    const int lineNumber = result.reportLine + 1;
    TextView lineText = lineNumber >= 1 && size_t(lineNumber) <= lines.size()
                            ? TrimControl(lines[size_t(lineNumber - 1)])
                            : TextView();
    PrintErrorReport(file, lineNumber, lineText, code, result.detail);
    if (desktopHost != nullptr && code != int(ScriptError::StoppedByUser))
        desktopHost->ReportError(lineNumber, lineText, code, result.detail);
    return CheckStandardOutput(ExitStatusFor(code));
}
