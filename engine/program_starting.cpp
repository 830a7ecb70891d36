// SPDX-License-Identifier: MIT
// The program-starting layer: starting programs and documents, priorities, the command
// line split, and finding and running the runtime program.
#include "engine/program_starting.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/script_engine.h"
#include "platform/config_folder.h"
#include "platform/install_layout.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_windows.h"

namespace {

// Turns a request to start something into a running process. StartProgram packs its arguments into
// a ProgramLaunch for the host; EngineHost::StartProgram has LaunchFor resolve verb and file to a
// path and argument vector, starts the process, adjusts its first window and waits if asked. A
// target that cannot be resolved or started gives -1. RunWithRuntime takes the same path with a
// quoted script file, and SplitArguments removes those quotes again.
constexpr auto kPriorityNames =
    KeywordTable<int>("HIGHREALTIMEIDLE", {{"HIGH", kHighPriorityClass},
                                           {"REALTIME", kRealtimePriorityClass},
                                           {"IDLE", kIdlePriorityClass}});

// While waiting for a program, window messages are served after every 100 ms.
constexpr int kWaitSliceMilliseconds = 100;

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t';
}

int NiceValueOf(int priorityClass) {
    switch (priorityClass) {
        case kHighPriorityClass:
            return -5;
        case kRealtimePriorityClass:
            return -10;
        case kIdlePriorityClass:
            return 19;
        default:
            return 0;
    }
}

// A URL: a scheme of two or more characters (so that "C:x" is not one), then ":".
// Only a name that is no existing file is taken for one.
bool IsUrl(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(text[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        // A "/" before the colon rules the text out: "dir/a:b" is no URL, while "x-y:z" passes.
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    return platform::ExistingAbsolutePath(path).has_value();
}

// The file a script named, as an absolute path: looked for in the program's directory
// first (when one is given), then in the current directory; nothing when it exists in
// neither.
std::optional<std::string> ExistingFile(const std::string& file, const std::string& directory) {
    if (file.empty()) return std::nullopt;
    // An absolute path is tried as it stands and falls back to neither directory.
    if (file[0] == '/') return Exists(file) ? std::optional(file) : std::nullopt;
    if (!directory.empty()) {
        std::string inDirectory = platform::AbsolutePath(file, directory);
        if (Exists(inDirectory)) return inDirectory;
    }
    std::string inCurrent = platform::AbsolutePath(file);
    if (Exists(inCurrent)) return inCurrent;
    return std::nullopt;
}

// What a verb asks to start: the program's path and its argument vector.
struct Launch {
    std::string path;
    std::vector<std::string> argv;
    // Only a program run directly gets its window shown as asked; a document opens in
    // whatever program xdg-open chooses, which is another process.
    bool direct = false;
};

// The target goes in as one argument and is never split, so a path with blanks reaches the helper
// whole. A helper that is not on PATH gives no launch, which the caller turns into -1.
std::optional<Launch> HelperLaunch(const char* helper, const std::string& target) {
    std::optional<std::string> path = platform::FindOnPath(helper);
    if (!path) return std::nullopt;
    return Launch{*path, {helper, target}, false};
}

// open: a program runs; an existing file or folder, or else a URL, goes to xdg-open.
std::optional<Launch> OpenLaunch(const std::string& written, const std::string& file,
                                 TextView parameters, const std::string& directory) {
    auto runDirectly = [&](const std::string& path) {
        // The program sees the name the script gave as its argument 0, while path holds the place
        // where it was found.
        Launch launch{path, {file}, true};
        for (const Text& argument : SplitArguments(parameters))
            launch.argv.push_back(ToUtf8(argument));
        return launch;
    };
    // A name without "/" is looked for on PATH before any directory, so a program there wins over
    // a file of the same name in the working directory. "./name" skips this search.
    if (file.find('/') == std::string::npos) {
        if (std::optional<std::string> onPath = platform::FindOnPath(file))
            return runDirectly(*onPath);
    }
    if (std::optional<std::string> existing = ExistingFile(file, directory)) {
        if (platform::IsExecutableFile(*existing)) return runDirectly(*existing);
        // The script's parameters are dropped here: a document gets only its own path.
        return HelperLaunch("xdg-open", *existing);
    }
    // The text is tested and passed on as written, not in the form FileSystemPath made of it. This
    // comes last so that an existing file whose name looks like a URL is opened as a file.
    if (IsUrl(written)) return HelperLaunch("xdg-open", written);
    return std::nullopt;
}

std::optional<Launch> LaunchFor(TextView verb, TextView fileText, TextView parameters,
                                const std::string& directory) {
    const std::string written = ToUtf8(fileText);
    const std::string file = platform::FileSystemPath(written);
    if (verb.empty() || EqualsIgnoringAsciiCase(verb, U"open"))
        return OpenLaunch(written, file, parameters, directory);
    if (EqualsIgnoringAsciiCase(verb, U"print")) {
        std::optional<std::string> existing = ExistingFile(file, directory);
        // "print" refuses a folder and "explore" below refuses a file; both end as -1.
        if (!existing || platform::IsFolder(*existing)) return std::nullopt;
        return HelperLaunch("lp", *existing);
    }
    if (EqualsIgnoringAsciiCase(verb, U"explore")) {
        std::optional<std::string> existing = ExistingFile(file, directory);
        if (!existing || !platform::IsFolder(*existing)) return std::nullopt;
        return HelperLaunch("xdg-open", *existing);
    }
    return std::nullopt;
}

void ShowFirstWindow(int pid, int show) {
    switch (show) {
        case kShowHidden:
            platform::ShowFirstWindowOfProcess(pid, platform::FirstWindowState::Hidden);
            break;
        case kShowMinimised:
            platform::ShowFirstWindowOfProcess(pid, platform::FirstWindowState::Minimised);
            break;
        case kShowMaximised:
            platform::ShowFirstWindowOfProcess(pid, platform::FirstWindowState::Maximised);
            break;
        default:
            break;  // a program shows its windows normally by itself
    }
}

}  // namespace

int32_t StartProgram(ScriptEngine& engine, TextView verb, TextView file, TextView parameters,
                     int priorityClass, bool wait, int show, TextView directory) {
    ProgramLaunch launch;
    launch.verb = verb;
    launch.file = file;
    launch.parameters = parameters;
    launch.directory = directory;
    launch.priorityClass = priorityClass;
    launch.wait = wait;
    launch.show = show;
    return engine.Host().StartProgram(engine, launch);
}

// Every host starts programs this way unless it chooses to start none.
int32_t EngineHost::StartProgram(ScriptEngine& engine, const ProgramLaunch& start) {
    const std::string folder = platform::FileSystemPath(ToUtf8(start.directory));
    std::optional<Launch> launch = LaunchFor(start.verb, start.file, start.parameters, folder);
    if (!launch) return -1;
    platform::ProcessRequest request;
    request.path = launch->path;
    // Only argv is moved out; launch stays in use, because its direct flag is read after the
    // start.
    request.argv = std::move(launch->argv);
    request.directory = folder;
    request.niceValue = NiceValueOf(start.priorityClass);
    std::unique_ptr<platform::Process> process = platform::Process::Start(request);
    if (!process) return -1;
    // This comes before the return for callers that do not wait, so the show value applies to them
    // too.
    if (launch->direct) ShowFirstWindow(process->Pid(), start.show);
    if (!start.wait) return 0;
    // Each slice that ends with the program still running serves the waiting messages once, so the
    // script's own windows keep responding during a long wait.
    while (!process->WaitFor(kWaitSliceMilliseconds))
        engine.PumpMessagesFor(0);
    return process->ExitCode();
}

int PriorityClassOf(TextView word) {
    int priorityClass = kNormalPriorityClass;
    // Find leaves priorityClass alone when nothing matches, so the normal class set above stands.
    // The names start at 1, 5 and 13: "ID" is found at 13 and means idle, but "I" is first found
    // at 2, inside HIGH, and stays normal.
    if (!word.empty()) kPriorityNames.Find(UpperAsciiCopy(word), priorityClass);
    return priorityClass;
}

Text FindRuntime(bool sixteenBit) {
    return FromUtf8(platform::SearchRuntime(sixteenBit).found);
}

int32_t RunWithRuntime(ScriptEngine& engine, TextView file, bool wait, bool sixteenBit) {
    const Text runtime = FindRuntime(sixteenBit);
    std::optional<std::string> existing = platform::ExistingAbsolutePath(ToUtf8(file));
    if (runtime.empty() || !existing) return -1;
    // StartProgram splits its parameters at blanks, so the quotes keep a path such as "/my
    // files/a" one argument.
    Text parameters = U"\"";
    parameters += FromUtf8(*existing);
    parameters += U"\"";
    return StartProgram(engine, U"open", runtime, parameters, kNormalPriorityClass, wait,
                        kShowNormal, U"");
}

// Quotes may open and close anywhere in the program part: "my prog"x  a b gives the program my
// progx and the arguments a b. Only a space ends the program; a tab becomes part of it, although
// SplitArguments splits at tabs.
void SplitCommandLine(TextView line, Text& program, Text& arguments) {
    program.clear();
    arguments.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char32_t c = line[i];
        if (c == U'"') {
            size_t close = line.find(U'"', i + 1);
            if (close == TextView::npos) {
                program += line.substr(i + 1);
                return;
            }
            program += line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == U' ') {
            break;
        } else {
            program.push_back(c);
            ++i;
        }
    }
    if (i >= line.size()) return;
    ++i;
    while (i < line.size() && line[i] == U' ')
        ++i;
    // Quotes and inner blanks stay in the argument text, since SplitArguments needs them to group.
    arguments = line.substr(i);
}

std::vector<Text> SplitArguments(TextView arguments) {
    std::vector<Text> argv;
    size_t i = 0;
    for (;;) {
        while (i < arguments.size() && IsBlank(arguments[i]))
            ++i;
        if (i >= arguments.size()) break;
        Text argument;
        while (i < arguments.size() && !IsBlank(arguments[i])) {
            if (arguments[i] == U'"') {
                size_t close = arguments.find(U'"', i + 1);
                // An unclosed quote runs to the end of the text. i then becomes size + 1, which
                // the "<" and ">=" tests of both loops take as the end; a test for equality would
                // miss it.
                if (close == TextView::npos) close = arguments.size();
                argument += arguments.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                argument.push_back(arguments[i++]);
            }
        }
        argv.push_back(std::move(argument));
    }
    return argv;
}
