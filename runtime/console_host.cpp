// SPDX-License-Identifier: MIT
// The terminal host: messages on standard output and standard error.
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <cstdio>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/winhelp_command.h"
#include "platform/paths.h"
#include "platform/terminal_text.h"
#include "runtime/hosts.h"

namespace {

// The text as UTF-8 for stream: CR LF and a lone CR become line feeds. On a terminal the
// other control characters are written out, so that a script cannot drive the terminal;
// a pipe or a file gets the text exactly.
std::string TerminalText(TextView text, std::FILE* stream) {
    Text out;
    out.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r') {
            out.push_back(U'\n');
            if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    if (isatty(fileno(stream))) return platform::EscapeForTerminal(ToUtf8(out), true);
    return ToUtf8(out);
}

// Writes text and a line feed.
void WriteMessage(std::FILE* stream, TextView text) {
    const std::string bytes = TerminalText(text, stream) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

}  // namespace

void ConsoleHost::ProcessMessages() {
    WatchInterruptInEventLoop();
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

bool ConsoleHost::InterruptRequested() {
    return ::InterruptRequested();
}

bool ConsoleHost::ShowHelp(TextView file, TextView key, bool byIdentifier) {
    const Text macro = HelpMacro(file, key, byIdentifier);
    std::fprintf(stderr, "WINHELP: no help window in the console; %s not shown\n",
                 ToUtf8(macro).c_str());
    std::fflush(stderr);
    return false;
}

int ConsoleHost::ShowMessage(TextView, TextView text, int flags) {
    constexpr int kExclamationIcon = 48;
    WriteMessage((flags & 0xF0) == kExclamationIcon ? stderr : stdout, text);
    return 1;
}

namespace {

struct Button {
    int result;
    const char* name;
};

// The buttons of a message box style, in the order the box shows them.
std::vector<Button> ButtonsOf(int flags) {
    switch (flags & 0xF) {
        case 1:
            return {{1, "OK"}, {2, "Cancel"}};
        case 2:
            return {{3, "Abort"}, {4, "Retry"}, {5, "Ignore"}};
        case 3:
            return {{6, "Yes"}, {7, "No"}, {2, "Cancel"}};
        case 4:
            return {{6, "Yes"}, {7, "No"}};
        case 5:
            return {{4, "Retry"}, {2, "Cancel"}};
        default:
            return {{1, "OK"}};
    }
}

// One line of standard input without its line break; false at end of input (or when a
// signal interrupts the read).
bool ReadAnswer(Text& answer) {
    std::string line;
    char buffer[4096];
    for (;;) {
        if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) {
            if (line.empty()) {
                // End of input: the prompt's line still ends.
                std::fputc('\n', stdout);
                std::fflush(stdout);
                return false;
            }
            break;
        }
        line += buffer;
        if (!line.empty() && line.back() == '\n') break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // A piped answer is not echoed: end the prompt's line so output stays in lines.
    if (!isatty(STDIN_FILENO)) std::fputc('\n', stdout);
    std::fflush(stdout);
    answer = DecodeFileText(line);
    return true;
}

// Writes a prompt without a line break: the text (line breaks as in WriteMessage), a
// blank and the choice.
void WritePrompt(TextView text, std::string_view choice) {
    std::string bytes = TerminalText(text, stdout);
    if (!bytes.empty() && !choice.empty()) bytes += ' ';
    bytes += choice;
    if (!bytes.empty()) bytes += ' ';
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

// TEXT [Yes/No] : the answer is a button's name or a leading part of it (any case), or
// its number; an empty answer takes the default button; anything else asks again. End
// of input answers Cancel, else No, else the first button.
int ConsoleHost::AskMessage(TextView, TextView text, int flags) {
    const std::vector<Button> buttons = ButtonsOf(flags);
    std::string choice = "[";
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) choice += '/';
        choice += buttons[i].name;
    }
    choice += ']';
    size_t defaultIndex = (flags & 0x200) ? 2 : (flags & 0x100) ? 1 : 0;
    if (defaultIndex >= buttons.size()) defaultIndex = 0;
    for (;;) {
        WritePrompt(text, choice);
        Text answer;
        if (!ReadAnswer(answer)) {
            for (int escape : {2, 7})
                for (const Button& b : buttons)
                    if (b.result == escape) return escape;
            return buttons.front().result;
        }
        const Text word = UpperAsciiCopy(TrimControl(answer));
        if (word.empty()) return buttons[defaultIndex].result;
        for (const Button& b : buttons) {
            const Text name = UpperAsciiCopy(Ascii(b.name));
            if (name.compare(0, word.size(), word) == 0 || word == IntegerText(b.result))
                return b.result;
        }
    }
}

// PROMPT [INITIAL] : an empty answer keeps the initial text; end of input cancels.
bool ConsoleHost::InputBox(TextView, TextView prompt, TextView initial, Text& answer) {
    std::string choice =
        initial.empty() ? std::string() : "[" + TerminalText(initial, stdout) + "]";
    WritePrompt(prompt, choice);
    Text line;
    if (!ReadAnswer(line)) return false;
    answer = line.empty() ? Text(initial) : line.substr(0, 255);
    return true;
}

namespace {

// TITLE: asks for a path until an existing one of the wanted kind is given; an empty
// answer or end of input cancels.
bool AskForPath(TextView title, bool folder, Text& path) {
    for (;;) {
        WritePrompt(Text(title) + U":", "");
        Text line;
        if (!ReadAnswer(line) || TrimControl(line).empty()) return false;
        const std::string typed = platform::FileSystemPath(ToUtf8(TrimControl(line)));
        std::optional<std::string> full = platform::ExistingAbsolutePath(typed);
        struct stat st;
        if (full && stat(full->c_str(), &st) == 0 && S_ISDIR(st.st_mode) == folder) {
            path = FromUtf8(*full);
            return true;
        }
        std::fprintf(stdout, "%s\n", folder ? "No such folder." : "No such file.");
    }
}

}  // namespace

bool ConsoleHost::ChooseFile(TextView title, TextView, Text& path) {
    return AskForPath(title, false, path);
}

bool ConsoleHost::ChooseFolder(TextView title, Text& path) {
    return AskForPath(title, true, path);
}

void ConsoleHost::Beep() {
    // The terminal's bell, when there is a terminal to ring it.
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}
