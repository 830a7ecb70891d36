// SPDX-License-Identifier: MIT
// The run loop: fetch a line, recognise its command word, run the command, decide.
#include <utility>

#include "engine/script_engine.h"
#include "platform/pump_ticker.h"

bool FindCommand(TextView word, Command& command) {
    if (word.empty()) return false;
    const char32_t first = word[0];
    if (first < U'D') return kCommandGroup1.Find(word, command);
    if (first <= U'E') return kCommandGroup2.Find(word, command);
    if (first <= U'M') return kCommandGroup3.Find(word, command);
    if (first <= U'R') return kCommandGroup4.Find(word, command);
    return kCommandGroup5.Find(word, command);
}

// One pass. It runs until the run finishes, a single step is done, BREAK or a
// breakpoint was seen or the host asked to stop; a later pass continues at the current
// line index.
[[gnu::noinline]] void ScriptEngine::RunLoop() {
    errorCode_ = 0;
    errorDetail_.clear();
    finished_ = false;
    stopRequest_ = false;
    breakpointSeen_ = false;
    // A pass that resumes on a breakpoint's line runs that line once (the first pass of a
    // run stops there, and a loop that comes back to the line stops there again), and so
    // does a pass that continues a line the stop request interrupted (a WAIT that waits
    // again).
    resumingLine_ = freshRun_ ? -1 : resumeLine_;
    resumeLine_ = -1;
    repeatOnResume_ = false;
    int32_t resumedAt =
        !freshRun_ && (pausedAtBreakpoint_ || resumingLine_ == currentLine_) ? currentLine_ : -1;
    freshRun_ = false;
    pausedAtBreakpoint_ = false;
    for (;;) {
        // Serving window messages costs about a microsecond; a person cannot tell the
        // difference when it happens every couple of milliseconds instead of every line.
        // A flag raised by a timer says when, so a line costs no clock reading.
        if (platform::PumpTicker::Due()) ServeMessages();

        // Lines edited while the run was paused may have left the index behind the end.
        if (currentLine_ < 0 || currentLine_ >= int32_t(decodedLines_.size())) {
            finished_ = true;
            return;
        }
        DecodedLine& decoded = decodedLines_[size_t(currentLine_)];
        if (decoded.breakpoint && currentLine_ != resumedAt) {
            pausedAtBreakpoint_ = true;
            errorCode_ = int32_t(ScriptError::BreakpointReached);
            if (DialogShowing()) dialog_->RestoreCursor();
            return;
        }
        lastLineRun_ = currentLine_;
        resumedAt = -1;
        RunLine(decoded);

        ++currentLine_;
        if (trace_ && traceHook_) traceHook_(currentLine_);
        if (finished_ || currentLine_ >= int32_t(decodedLines_.size()) || errorCode_ > 0)
            finished_ = true;
        if (finished_ || singleStep_ || breakpointSeen_ || stopRequest_) {
            // An error names the line that was being read when it was raised: a command
            // that reads on over continuation lines (DIALOG CREATE) made each of them the
            // current line in turn. The run goes on from one past it, which is what the
            // run-ended hook is told, even when the failing command jumped afterwards (an
            // IF whose condition failed skips its block).
            const bool failed = errorCode_ > 0;
            if (failed) {
                lastLineRun_ = errorLine_;
                currentLine_ = errorLine_ + 1;
            }
            if (stopRequest_) {
                errorCode_ = int32_t(ScriptError::StoppedByUser);
                // The stopped command runs again when the run continues: the run pauses on
                // its line.
                if (repeatOnResume_ && !failed && lastLineRun_ >= 0) {
                    repeatOnResume_ = false;
                    currentLine_ = lastLineRun_;
                    resumeLine_ = currentLine_;
                    finished_ = false;
                }
            }
            if (breakpointSeen_) errorCode_ = int32_t(ScriptError::BreakpointReached);
            if (DialogShowing()) dialog_->RestoreCursor();
            return;
        }
    }
}

// Whether the assignment of a %-variable (word, upper-cased) with its value at the 1-based
// position valueStart of text starts with a reference to that same variable and names it
// nowhere else, and calls no function (which could read it): then the value is the old
// value followed by the rest, and can be appended in place.
bool ScriptEngine::AppendsToItself(TextView text, TextView word, int32_t valueStart) {
    if (word.size() < 2 || ValueSlotOf(word[1]) < 0) return false;
    const size_t at = size_t(valueStart - 1);
    if (at + 1 >= text.size() || text[at] != U'%' || UpperAscii(text[at + 1]) != word[1])
        return false;
    for (size_t i = at + 2; i < text.size(); ++i) {
        if (text[i] == U'@') return false;
        if (text[i] == U'%' && i + 1 < text.size() && UpperAscii(text[i + 1]) == word[1])
            return false;
    }
    return true;
}

void ScriptEngine::DecodeLine(const Text& line, DecodedLine& decoded) {
    const bool breakpoint = decoded.breakpoint;
    decoded = DecodedLine{};
    decoded.breakpoint = breakpoint;
    const TextView trimmed = TrimControl(line);
    if (trimmed.size() <= 1 || trimmed[0] == U':') {
        decoded.kind = DecodedLine::Kind::Skipped;
        return;
    }
    decoded.text = line.data();
    decoded.start = int32_t(trimmed.data() - line.data());
    decoded.length = int32_t(trimmed.size());
    int32_t p = 1;
    bool capitals = true;
    for (; p <= decoded.length; ++p) {
        const char32_t ch = trimmed[size_t(p - 1)];
        if (ch == U' ') break;
        if (ch >= U'a' && ch <= U'z') capitals = false;
    }
    decoded.wordEnd = p;
    const TextView written = trimmed.substr(0, size_t(p - 1));
    if (capitals) {
        decoded.word = written;
    } else {
        upperWords_.push_back(UpperAsciiCopy(written));
        decoded.word = upperWords_.back();
    }
    if (decoded.word[0] == U'%') {
        // Blanks and "=" signs lead to the value; at least one "=" must be among them.
        decoded.kind = DecodedLine::Kind::Assignment;
        decoded.hasEquals = false;
        for (; p <= decoded.length; ++p) {
            const char32_t ch = trimmed[size_t(p - 1)];
            if (ch != U' ' && ch != U'=') break;
            if (ch == U'=') decoded.hasEquals = true;
        }
        decoded.valueStart = p;
        decoded.appends = AppendsToItself(trimmed, decoded.word, p);
        decoded.callEntry = p;
        if (p <= decoded.length && trimmed[size_t(p - 1)] == U'@') decoded.callAt = p;
        decoded.slot = int8_t(decoded.word.size() < 2 ? -1 : ValueSlotOf(decoded.word[1]));
        return;
    }
    decoded.kind = DecodedLine::Kind::Word;
    decoded.recognised = FindCommand(decoded.word, decoded.command);
    // Where ReadParameter finds the first parameter: behind the blanks after the word.
    decoded.callEntry = p;
    int q = p;
    while (q < decoded.length && trimmed[size_t(q - 1)] == U' ')
        ++q;
    if (q <= decoded.length && trimmed[size_t(q - 1)] == U'@') decoded.callAt = q;
}

// Kept out of the run loop: it runs twice per line that starts a parameter with a call.
[[gnu::noinline]] void ScriptEngine::AskForDecodedCall(DecodedLine& decoded) {
    // The call is decoded when it runs first; from the second run on its form is known.
    if (decoded.callAt == 0) {
        decoded.runs = 2;
        return;
    }
    if (decoded.runs++ == 0 || evaluator_ == nullptr) return;
    decoded.call = evaluator_->DecodedCallAt(currentLine_, decoded.start + decoded.callAt - 1);
}

void ScriptEngine::ForgetDecodedCalls() {
    for (size_t i = 0; i < decodedLines_.size(); ++i) {
        decodedLines_[i].runs = 0;
        decodedLines_[i].call = nullptr;
    }
    lineCall_ = {};
}

// Runs the line at the current index: skips empty, label and one-character lines,
// assigns for a %-word, otherwise dispatches the command word.
void ScriptEngine::RunLine(DecodedLine& decoded) {
    if (decoded.kind == DecodedLine::Kind::NotYet)
        DecodeLine(script_[size_t(currentLine_)], decoded);
    if (decoded.kind == DecodedLine::Kind::Skipped) return;

    lineParametersUsed_ = 0;
    cursor_.text = decoded.text + decoded.start;
    cursor_.length = decoded.length;
    cursor_.lineStart = decoded.text;
    cursor_.lineIndex = currentLine_;
    cursor_.position = decoded.wordEnd;
    cursor_.commandWord = decoded.word;
    if (decoded.runs < 2) AskForDecodedCall(decoded);
    lineCall_ = {decoded.call != nullptr ? cursor_.text : nullptr, &decoded};
    const TextView word = decoded.word;

    if (decoded.kind == DecodedLine::Kind::Assignment) {
        if (!decoded.hasEquals) {
            cursor_.position = decoded.valueStart;
            Fail(ScriptError::EqualsExpected);
            return;
        }
        if (decoded.appends) {
            // The rest of the value goes straight onto the variable: the old value is
            // not copied, so building a text piece by piece costs its length once.
            cursor_.position = decoded.valueStart + 2;
            ContinueParameter(*VariableNamed(word));
            return;
        }
        cursor_.position = decoded.valueStart;
        integerNote_.text = nullptr;
        if (decoded.call != nullptr && decoded.callAt == decoded.valueStart) {
            // A value that starts with a call the line decoded runs it straight away.
            valueBuffer_.clear();
            cursor_.position = decoded.callAt;
            if (evaluator_->RunDecoded(*decoded.call, valueBuffer_)) {
                if (cursor_.position <= cursor_.length) ContinueParameter(valueBuffer_);
            } else {
                cursor_.position = decoded.valueStart;
                ReadParameter(valueBuffer_);
            }
        } else {
            ReadParameter(valueBuffer_);
        }
        // The variable takes the value's buffer and leaves its old one for the next
        // value: nothing is copied. A value that is just what an integer function gave
        // keeps its number beside it.
        if (decoded.slot >= 0) {
            const size_t index = size_t(decoded.slot);
            std::swap(valueSlots_[index], valueBuffer_);
            if (integerNote_.text == &valueBuffer_ &&
                integerNote_.length == valueSlots_[index].size()) {
                slotIntegers_[index] = integerNote_.value;
                knownIntegers_ |= uint64_t(1) << index;
            } else {
                ForgetInteger(int(index));
            }
        } else {
            AssignVariable(word, valueBuffer_);
        }
        return;
    }

    CommandHandler handler = decoded.recognised ? commands_[size_t(decoded.command)] : nullptr;
    if (handler != nullptr) {
        handler(*this);
    } else if (!extension_.commandWord.empty() && extension_.command != nullptr &&
               EqualsIgnoringAsciiCase(word, extension_.commandWord)) {
        extension_.command(*this);
    } else {
        Fail(ScriptError::InvalidCommand);
    }
}
