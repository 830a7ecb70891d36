// gvrun: runs a script as a desktop program, or in a terminal with --console.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "checker/check_command.h"
#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "platform/gui/application.h"
#include "platform/terminal_text.h"
#include "runtime/dap_adapter.h"
#include "runtime/hosts.h"
#include "runtime/libraries.h"
#include "runtime/script_source.h"
#include "runtime/window_icon.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitSoftware = 70;
constexpr int kExitInterrupted = 130;

const char kUsage[] =
    "usage: gvrun [--console] FILE [PARAMETER...]\n"
    "       gvrun --check FILE...\n"
    "       gvrun --dap\n"
    "Runs the script FILE; the parameters become %1 to %9.\n"
    "  --console  run in the terminal: INFO writes to standard output, WARN to standard\n"
    "             error, and a script error is reported on standard error\n"
    "  --check    run nothing: report the mistakes the scripts' text shows, as\n"
    "             FILE:LINE:COLUMN: error|warning: message (exit 0 without errors,\n"
    "             1 with errors, 2 when a file cannot be read)\n"
    "  --dap      be a debug adapter: the Debug Adapter Protocol on standard input and\n"
    "             output (an editor starts it to debug a script)\n";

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
    int next = 1;
    for (; !source && next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
        if (std::strcmp(argv[next], "--console") == 0) {
            console = true;
        } else if (std::strcmp(argv[next], "--dap") == 0) {
            return RunDebugAdapter();
        } else if (std::strcmp(argv[next], "--check") == 0) {
            if (next + 1 >= argc) {
                std::fputs(kUsage, stderr);
                return kExitUsage;
            }
            return CheckFiles(std::vector<std::string>(argv + next + 1, argv + argc), stdout,
                              stderr);
        } else if (std::strcmp(argv[next], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(argv[next], "--") == 0) {
            ++next;
            break;
        } else {
            std::fprintf(stderr, "gvrun: unknown option %s\n%s", argv[next], kUsage);
            return kExitUsage;
        }
    }
    if (!source && next >= argc) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (!source && !(source = LoadScriptSource(argv[next++], sourceStatus))) return sourceStatus;
    if (source->packaged && PackagedConsoleRequested()) console = true;
    const std::string file = source->file;
    const std::vector<std::string> parameters(argv + next, argv + argc);
    const std::vector<Text> lines = std::move(source->lines);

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
        platform::SetDesktopIdentity("org.grovane.Gvrun",
                                     source->packaged
                                         ? "with GROVANE_CONSOLE=1 it runs in a terminal"
                                         : "gvrun --console runs a script in a terminal",
                                     source->packaged ? source->file.c_str() : nullptr);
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
    const RunResult result = RunAsProgram(engine, lines);
    if (result.status == RunStatus::Unexpected) {
        const int lineNumber = result.reportLine + 1;
        TextView text = size_t(result.reportLine) < lines.size()
                            ? TrimControl(lines[size_t(result.reportLine)])
                            : TextView();
        std::fprintf(stderr, "%s:%d: Unexpected error: %s\n  %s\n",
                     platform::EscapeForTerminal(file).c_str(), lineNumber,
                     platform::EscapeForTerminal(ToUtf8(result.message)).c_str(),
                     platform::EscapeForTerminal(ToUtf8(text)).c_str());
        return kExitSoftware;
    }

    const int code = result.errorCode;
    if (code <= 0 || code == int(ScriptError::BreakpointReached)) return 0;
    // The line that ran last: after an error that is the failing line (the line index
    // has moved one past it), after a Stop it is where the run was when it stopped.
    const int lineNumber = result.reportLine + 1;
    TextView lineText = lineNumber >= 1 && size_t(lineNumber) <= lines.size()
                            ? TrimControl(lines[size_t(lineNumber - 1)])
                            : TextView();
    PrintErrorReport(file, lineNumber, lineText, code, result.detail);
    if (desktopHost != nullptr && code != int(ScriptError::StoppedByUser))
        desktopHost->ReportError(lineNumber, lineText, code, result.detail);
    return ExitStatusFor(code);
}
