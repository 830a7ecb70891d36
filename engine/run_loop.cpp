// The run loop: fetch a line, recognise its command word, run the command, decide.
#include "engine/script_engine.h"
#include "platform/clock.h"

bool FindCommand(TextView word, Command& command) {
    if (word.empty()) return false;
    const char32_t first = word[0];
    if (first < U'D') return kCommandGroup1.Find(word, command);
    if (first <= U'E') return kCommandGroup2.Find(word, command);
    if (first <= U'M') return kCommandGroup3.Find(word, command);
    if (first <= U'R') return kCommandGroup4.Find(word, command);
    return kCommandGroup5.Find(word, command);
}

// One pass. It runs until the run finishes, a single step is done, BREAK was seen or
// the host asked to stop; a later pass continues at the current line index.
void ScriptEngine::RunLoop() {
    errorCode = 0;
    finished = false;
    stopRequest = false;
    breakpointSeen = false;
    for (;;) {
        // Serving window messages costs about a microsecond; a person cannot tell the
        // difference when it happens every couple of milliseconds instead of every line.
        const int64_t now = platform::CoarseMilliseconds();
        if (now - lastPump_ >= 2) {
            lastPump_ = now;
            host_.ProcessMessages();
        }

        // Lines edited while the run was paused may have left the index behind the end.
        if (currentLine < 0 || currentLine >= int32_t(scriptLines.size())) {
            finished = true;
            return;
        }
        RunLine();

        ++currentLine;
        if (trace) {
            host_.HighlightLine(currentLine);
            if (host_.DebugWindowShown()) host_.RefreshDebugWindow();
        }
        if (finished || currentLine >= int32_t(scriptLines.size()) || errorCode > 0)
            finished = true;
        if (finished || singleStep || breakpointSeen || stopRequest) {
            if (stopRequest) errorCode = int32_t(ScriptError::StoppedByUser);
            if (breakpointSeen) errorCode = int32_t(ScriptError::BreakpointReached);
            if (DialogShowing()) dialog_->RestoreCursor();
            return;
        }
    }
}

// Runs the line at the current index: skips empty, label and one-character lines,
// assigns for a %-word, otherwise dispatches the command word.
void ScriptEngine::RunLine() {
    const TextView line = TrimControl(scriptLines[size_t(currentLine)]);
    if (line.size() <= 1 || line[0] == U':') return;

    cursor.text = line.data();
    cursor.length = int(line.size());
    int p = 1;
    while (p <= cursor.length && cursor.At(p) != U' ') ++p;
    cursor.commandWord.assign(line.substr(0, size_t(p - 1)));
    UpperAsciiInPlace(cursor.commandWord);
    cursor.position = p;

    const Text& word = cursor.commandWord;
    if (word[0] == U'%') {
        bool sawEquals = false;
        while (cursor.position <= cursor.length &&
               (cursor.At(cursor.position) == U' ' || cursor.At(cursor.position) == U'=')) {
            if (cursor.At(cursor.position) == U'=') sawEquals = true;
            ++cursor.position;
        }
        if (!sawEquals) {
            Fail(ScriptError::EqualsExpected);
            return;
        }
        Text value = NextParameter();
        AssignVariable(word, value);
        return;
    }

    Command command;
    if (FindCommand(word, command) && commands_[size_t(command)] != nullptr) {
        commands_[size_t(command)](*this);
    } else if (!extensionCommandWord.empty() && extensionCommand != nullptr &&
               EqualsIgnoringAsciiCase(word, extensionCommandWord)) {
        extensionCommand(*this);
    } else {
        Fail(ScriptError::InvalidCommand);
    }
}
