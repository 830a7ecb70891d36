// SPDX-License-Identifier: MIT
// Engine state: preparing a run, running a pass, and the operations every command shares.
#include "engine/script_engine.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "engine/script_error.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

constexpr std::string_view kParameterNames = "%1;%2;%3;%4;%5;%6;%7;%8;%9";

// Cuts a file name before its first "."; a name without "." becomes empty.
TextView CutBeforeFirstDot(TextView name) {
    // Only the first dot counts: "a.b.txt" gives "a", and ".txt" gives an empty name.
    size_t dot = name.find(U'.');
    return dot == TextView::npos ? TextView() : name.substr(0, dot);
}

}  // namespace

// The separator stays in the result, so a file name can be appended to it directly: "C:\S\demo.gv"
// gives "C:\S\".
TextView DirectoryPart(TextView path) {
    size_t last = path.find_last_of(U"/\\");
    if (last != TextView::npos) return path.substr(0, last + 1);
    // Reached only without a separator: "C:demo.gv" gives "C:", while a colon after anything but
    // an ASCII letter counts as part of the file name.
    if (path.size() >= 2 && path[1] == U':' &&
        ((path[0] >= U'A' && path[0] <= U'Z') || (path[0] >= U'a' && path[0] <= U'z')))
        return path.substr(0, 2);
    return {};
}

// Cutting by the directory's length means the two parts joined always give the path back; a path
// that ends in a separator has an empty file name.
TextView FileNamePart(TextView path) {
    return path.substr(DirectoryPart(path).size());
}

ScriptEngine::ScriptEngine(EngineHost& host) : host_(host) {
    messageTitle_ = applicationTitle_;
}

void ScriptEngine::DestroyLists() {
    for (auto& list : lists_)
        list.reset();
}

// After a finished pass this still runs with running_ set, so a handler served during the 100 ms
// cannot start or prepare another run.
void ScriptEngine::CloseDialogForRun() {
    if (DialogShowing()) {
        dialog_->Close();
        PumpMessagesFor(100);
    }
}

bool ScriptEngine::EvaluateWhilePaused(TextView expression, Text& value, int32_t& error) {
    if (running_) return false;
    const LineCursor savedCursor = cursor_;
    const int32_t savedError = errorCode_;
    const Text savedDetail = errorDetail_;
    const bool savedStatus = statusFlag_;
    const Text text(expression);
    cursor_ = LineCursor{};
    // The text is no script line (line index -1), but it is the line the scan positions
    // are counted in.
    cursor_.text = text.data();
    cursor_.lineStart = text.data();
    cursor_.length = int(text.size());
    cursor_.position = 1;
    errorCode_ = 0;
    running_ = true;  // a call that serves messages cannot start a pass meanwhile
    ReadParameter(value);
    running_ = false;
    error = errorCode_;
    cursor_ = savedCursor;
    errorCode_ = savedError;
    errorDetail_ = savedDetail;
    statusFlag_ = savedStatus;
    return true;
}

bool ScriptEngine::PrepareRun(TextView commandLine) {
    if (running_) return false;
    for (Text& slot : valueSlots_)
        slot.clear();
    knownIntegers_ = 0;
    DestroyLists();
    finished_ = true;
    freshRun_ = true;
    pausedAtBreakpoint_ = false;
    resumeLine_ = -1;
    resumingLine_ = -1;
    lastLineRun_ = -1;
    CloseDialogForRun();
    ParseFields(commandLine, Ascii(kParameterNames), U' ');
    // ParseFields may have stored an error 5 that no run has seen yet; a run starts clean.
    errorCode_ = 0;
    errorDetail_.clear();
    statusFlag_ = true;
    currentLine_ = 0;
    stacks_.repeatDepth = 0;
    stacks_.gosubDepth = 0;
    ddeLinked_ = false;
    if (dialog_ != nullptr) dialog_->ClearOnTop();
    pendingEvent_.clear();
    messageTitle_ = applicationTitle_;
    options_ = ScriptOptions{};
    // The default INI file lies beside the script. RunScript learns the script's folder
    // only after PrepareRun, so the folder comes from the caption here; otherwise the
    // first run after opening a script would use another file than every later run.
    const Text caption = host_.ScriptCaption();
    ini_.fileName = ResolveScriptFileIn(Ascii("GV16.INI"), DirectoryPart(caption));
    ini_.defaultFile = true;
    ini_.sectionPrefix = Ascii("Program\\");
    ini_.sectionPrefix += CutBeforeFirstDot(FileNamePart(caption));
    return true;
}

RunResult ScriptEngine::RunScript(const std::vector<Text>& lines) {
    if (!LoadScript(ScriptText(lines))) return {};
    return RunScript();
}

RunResult ScriptEngine::RunScript() {
    if (running_ || script_.empty()) return {};
    Text caption = host_.ScriptCaption();
    scriptDirectory_ = Text(DirectoryPart(caption));
    scriptKey_ = Ascii("UserScripts\\");
    scriptKey_ += FileNamePart(caption);
    size_t dot = scriptKey_.find(U'.');
    scriptKey_ = dot == Text::npos ? Text() : scriptKey_.substr(0, dot);

    // The pass and what follows it (the hook, closing the dialog) are one region that a
    // nested event loop cannot enter again.
    struct RunningScope {
        bool& running;
        explicit RunningScope(bool& flag) : running(flag) { running = true; }
        ~RunningScope() { running = false; }
    } scope(running_);
    try {
        RunLoop();
    } catch (const std::exception& fault) {
        return UnexpectedEnd(FromUtf8(fault.what()));
    } catch (...) {
        return UnexpectedEnd(Ascii("unknown exception"));
    }
    RunResult result = ResultOfPass();
    if (runEndedHook_) runEndedHook_(finished_, currentLine_, errorCode_);
    if (finished_) AfterFinishedRun();
    return result;
}

RunResult ScriptEngine::UnexpectedEnd(Text message) {
    // The line index still names the failing line. The run is over; its dialog and lists
    // stay until the host prepares the next run.
    finished_ = true;
    RunResult result;
    result.status = RunStatus::Unexpected;
    result.finished = true;
    result.line = currentLine_;
    result.reportLine = currentLine_;
    result.errorCode = errorCode_;
    result.message = std::move(message);
    return result;
}

RunResult ScriptEngine::ResultOfPass() const {
    RunResult result;
    result.finished = finished_;
    result.line = currentLine_;
    result.errorCode = errorCode_;
    result.reportLine = lastLineRun_;
    if (errorCode_ > 0) {
        result.message = FromUtf8(ErrorMessage(errorCode_));
        result.detail = errorDetail_;
    }
    const bool pauseCode = errorCode_ == int32_t(ScriptError::BreakpointReached) ||
                           errorCode_ == int32_t(ScriptError::StoppedByUser);
    if (pausedAtBreakpoint_)
        result.pause = PauseReason::Breakpoint;
    else if (errorCode_ == int32_t(ScriptError::BreakpointReached))
        result.pause = PauseReason::Break;
    else if (errorCode_ == int32_t(ScriptError::StoppedByUser))
        result.pause = PauseReason::StopRequest;
    else if (!finished_)
        result.pause = PauseReason::SingleStep;
    if (!finished_)
        result.status = RunStatus::Paused;
    else if (errorCode_ > 0 && !pauseCode)
        result.status = RunStatus::Failed;
    else
        result.status = RunStatus::Finished;
    return result;
}

// Inserting at the lower bound keeps the list ascending and free of duplicates, which the binary
// search in HasBreakpoint relies on. An index beyond the current lines is still remembered and
// gets marked once a longer script is copied.
void ScriptEngine::SetBreakpoint(int32_t lineIndex, bool on) {
    auto at = std::lower_bound(breakpoints_.begin(), breakpoints_.end(), lineIndex);
    const bool present = at != breakpoints_.end() && *at == lineIndex;
    if (on && !present) breakpoints_.insert(at, lineIndex);
    if (!on && present) breakpoints_.erase(at);
    if (lineIndex >= 0 && size_t(lineIndex) < decodedLines_.size())
        decodedLines_[size_t(lineIndex)].breakpoint = on;
}

void ScriptEngine::ClearBreakpoints() {
    MarkBreakpointLines(false);
    breakpoints_.clear();
}

void ScriptEngine::MarkBreakpointLines(bool on) {
    for (int32_t line : breakpoints_)
        if (line >= 0 && size_t(line) < decodedLines_.size())
            decodedLines_[size_t(line)].breakpoint = on;
}

bool ScriptEngine::HasBreakpoint(int32_t lineIndex) const {
    return std::binary_search(breakpoints_.begin(), breakpoints_.end(), lineIndex);
}

void ScriptEngine::ShiftLineIndexes(int32_t from, int32_t delta, int32_t removedEnd) {
    auto shift = [&](int32_t& index) {
        if (index >= removedEnd)
            index += delta;
        else if (index >= from)
            index = from;
    };
    shift(currentLine_);
    if (lastLineRun_ >= 0) shift(lastLineRun_);
    if (resumeLine_ >= 0) shift(resumeLine_);
    for (int32_t depth = 1; depth <= stacks_.repeatDepth && depth < kStackLimit; ++depth)
        shift(stacks_.repeatStack[size_t(depth)]);
    for (int32_t depth = 1; depth <= stacks_.gosubDepth && depth < kStackLimit; ++depth)
        shift(stacks_.gosubStack[size_t(depth)].lineIndex);
}

void ScriptEngine::LinesInserted(int32_t at, int32_t count) {
    if (count <= 0 || at < 0) return;
    ShiftLineIndexes(at, count, at);
    MarkBreakpointLines(false);
    for (int32_t& line : breakpoints_)
        if (line >= at) line += count;
    MarkBreakpointLines(true);
}

void ScriptEngine::LinesRemoved(int32_t at, int32_t count) {
    if (count <= 0 || at < 0) return;
    const int32_t end = at + count;
    ShiftLineIndexes(at, -count, end);
    std::vector<int32_t> kept;
    kept.reserve(breakpoints_.size());
    for (int32_t line : breakpoints_) {
        if (line >= at && line < end) continue;
        kept.push_back(line >= end ? line - count : line);
    }
    MarkBreakpointLines(false);
    breakpoints_ = std::move(kept);
    MarkBreakpointLines(true);
}

void ScriptEngine::AfterFinishedRun() {
    CloseDialogForRun();
    DestroyLists();
}

int ScriptEngine::ShowMessageBox(TextView title, TextView text, int flags) {
    // Stays 0 when the text is empty and no box was shown.
    int result = 0;
    if (text.empty())
        FailMissingParameter();
    else
        result = host_.ShowMessage(title, text, flags);
    int pause = host_.MessageBoxPause();
    if (pause > 0) PumpMessagesFor(pause);
    return result;
}

int ScriptEngine::AskMessageBox(TextView title, TextView text, int flags) {
    int result = 0;
    if (text.empty())
        FailMissingParameter();
    else
        result = host_.AskMessage(title, text, flags);
    int pause = host_.MessageBoxPause();
    if (pause > 0) PumpMessagesFor(pause);
    return result;
}

void ScriptEngine::PumpMessagesFor(int ms) {
    PumpMessages(ms, false);
}

void ScriptEngine::WaitForMessages(int ms) {
    PumpMessages(ms, true);
}

void ScriptEngine::BlockForMessages(std::optional<int64_t> deadline) {
    int64_t left = INT32_MAX;
    if (deadline) left = (*deadline - platform::MonotonicNanoseconds() + 999999) / 1000000;
    if (left <= 0) return;
    if (QCoreApplication::instance() == nullptr) {
        platform::SleepMilliseconds(int(std::min<int64_t>(left, 5)));
    } else {
        std::optional<QTimer> wake;
        if (deadline) {
            // Precise: a coarse timer may fire a little early and leave the wait blocked
            // with nothing to wake it.
            wake.emplace();
            wake->setSingleShot(true);
            wake->setTimerType(Qt::PreciseTimer);
            wake->start(int(std::min<int64_t>(left, INT32_MAX)));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ServeMessages();
}

// The one loop that serves window messages while the engine waits. With an application
// the thread sleeps in Qt's event dispatcher until a message arrives or the time is up,
// so a waiting script costs no processor time and sees an event at once; without one
// (the console host before any dialog, the unit tests) short sleeps keep the host's
// messages served every few milliseconds.
void ScriptEngine::PumpMessages(int ms, bool endOnStop) {
    const int64_t start = platform::MonotonicNanoseconds();
    const int64_t wait = int64_t(ms) * 1000000;
    std::optional<QTimer> wake;
    for (;;) {
        ServeMessages();
        const int64_t elapsed = platform::MonotonicNanoseconds() - start;
        if (elapsed >= wait || (endOnStop && stopRequest_)) break;
        const int64_t left = (wait - elapsed + 999999) / 1000000;
        if (QCoreApplication::instance() == nullptr) {
            platform::SleepMilliseconds(int(std::min<int64_t>(left, 5)));
            continue;
        }
        // The wake-up timer is precise and restarted for what is left: a coarse one may
        // fire a little early and leave the wait blocked with nothing to wake it.
        if (!wake) {
            wake.emplace();
            wake->setSingleShot(true);
            wake->setTimerType(Qt::PreciseTimer);
        }
        wake->start(int(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

Text ScriptEngine::ResolveScriptFile(TextView name) {
    return ResolveScriptFileIn(name, scriptDirectory_);
}

Text ScriptEngine::ResolveScriptFileIn(TextView name, TextView directory) {
    if (auto existing = platform::ExistingAbsolutePath(ToUtf8(name))) return FromUtf8(*existing);
    if (!directory.empty()) {
        // No separator is added, so directory must end in one, as the result of DirectoryPart does
        // when the path has a slash. The joined path is not checked, so the file it names need not
        // exist.
        Text resolved(directory);
        resolved += name;
        return resolved;
    }
    return Text(name);
}

void ScriptEngine::LoadCursorLine(int lineIndex) {
    const Text& line = script_[size_t(lineIndex)];
    cursor_.text = line.data();
    cursor_.length = int(line.size());
    cursor_.lineStart = line.data();
    cursor_.lineIndex = lineIndex;
}

void ScriptEngine::ContinueOnLine(int32_t lineIndex) {
    currentLine_ = lineIndex;
    LoadCursorLine(lineIndex);
    const TextView trimmed = TrimControl(TextView(cursor_.text, size_t(cursor_.length)));
    if (trimmed.data() != nullptr) cursor_.text = trimmed.data();
    cursor_.length = int(trimmed.size());
    cursor_.position = 1;
}

bool ScriptEngine::LoadScript(ScriptText script) {
    if (running_) return false;
    script_ = std::move(script);
    decodedLines_.Reset(script_.size());
    upperWords_.clear();
    MarkBreakpointLines(true);
    if (evaluator_ != nullptr) evaluator_->LinesReplaced(script_.size());
    labels_.clear();
    labelsKnown_ = false;
    cursor_.text = nullptr;
    cursor_.length = 0;
    cursor_.commandWord = {};
    lineCall_ = {};
    cursor_.lineStart = nullptr;
    cursor_.lineIndex = -1;
    return true;
}

int32_t ScriptEngine::FindLabelLine(TextView upperName) {
    constexpr size_t kLabelNameLimit = 127;
    if (!labelsKnown_) {
        // One pass over the lines, which decodes only the label lines; the first label
        // line of a name wins.
        const size_t count = script_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!script_.BeginsWithAndGoesOn(i, ':')) continue;
            Text name = UpperAsciiCopy(TextView(script_[i]).substr(1, kLabelNameLimit));
            labels_.emplace(std::move(name), int32_t(i));
        }
        labelsKnown_ = true;
    }
    if (upperName.size() > kLabelNameLimit) return -1;
    auto found = labels_.find(upperName);
    return found == labels_.end() ? -1 : found->second;
}
