// Engine state: preparing a run, running a pass, and the operations every command shares.
#include "engine/script_engine.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/paths.h"

namespace {

constexpr std::string_view kParameterNames = "%1;%2;%3;%4;%5;%6;%7;%8;%9";

// Cuts a file name before its first "."; a name without "." becomes empty.
TextView CutBeforeFirstDot(TextView name) {
    size_t dot = name.find(U'.');
    return dot == TextView::npos ? TextView() : name.substr(0, dot);
}

}  // namespace

TextView DirectoryPart(TextView path) {
    size_t last = path.find_last_of(U"/\\");
    if (last != TextView::npos) return path.substr(0, last + 1);
    if (path.size() >= 2 && path[1] == U':' &&
        ((path[0] >= U'A' && path[0] <= U'Z') || (path[0] >= U'a' && path[0] <= U'z')))
        return path.substr(0, 2);
    return {};
}

TextView FileNamePart(TextView path) { return path.substr(DirectoryPart(path).size()); }

ScriptEngine::ScriptEngine(EngineHost& host) : host_(host) {
    messageTitle = applicationTitle;
}

void ScriptEngine::DestroyLists() {
    for (auto& list : lists) list.reset();
}

void ScriptEngine::CloseDialogForRun() {
    if (DialogShowing()) {
        dialog_->Close();
        PumpMessagesFor(100);
    }
}

void ScriptEngine::PrepareRun(TextView commandLine) {
    for (Text& slot : valueSlots) slot.clear();
    DestroyLists();
    finished = true;
    CloseDialogForRun();
    ParseFields(commandLine, Ascii(kParameterNames), U' ');
    // ParseFields may have stored an error 5 that no run has seen yet; a run starts clean.
    errorCode = 0;
    statusFlag = true;
    currentLine = 0;
    repeatDepth = 0;
    gosubDepth = 0;
    ddeLinked = false;
    if (dialog_ != nullptr) dialog_->ClearOnTop();
    pendingEvent.clear();
    messageTitle = applicationTitle;
    options = ScriptOptions{};
    // The default INI file lies beside the script. RunScript learns the script's folder
    // only after PrepareRun, so the folder comes from the caption here; otherwise the
    // first run after opening a script would use another file than every later run.
    const Text caption = host_.ScriptCaption();
    iniFileName = ResolveScriptFileIn(Ascii("GV16.INI"), DirectoryPart(caption));
    iniDefaultFile = true;
    iniSectionPrefix = Ascii("Program\\");
    iniSectionPrefix += CutBeforeFirstDot(FileNamePart(caption));
}

void ScriptEngine::RunScript(const std::vector<Text>& lines) {
    SetScriptLines(lines);
    if (scriptLines_.empty()) return;
    Text caption = host_.ScriptCaption();
    scriptDirectory = Text(DirectoryPart(caption));
    scriptKey = Ascii("UserScripts\\");
    scriptKey += FileNamePart(caption);
    size_t dot = scriptKey.find(U'.');
    scriptKey = dot == Text::npos ? Text() : scriptKey.substr(0, dot);
    RunLoop();
    if (runEndedHook_) runEndedHook_(finished, currentLine, errorCode);
    if (finished) AfterFinishedRun();
}

void ScriptEngine::AfterFinishedRun() {
    CloseDialogForRun();
    DestroyLists();
}

int ScriptEngine::ShowMessageBox(TextView title, TextView text, int flags) {
    int result = 0;
    if (text.empty())
        Fail(ScriptError::MissingParameter);
    else
        result = host_.ShowMessage(title, text, flags);
    int pause = host_.MessageBoxPause();
    if (pause > 0) PumpMessagesFor(pause);
    return result;
}

int ScriptEngine::AskMessageBox(TextView title, TextView text, int flags) {
    int result = 0;
    if (text.empty())
        Fail(ScriptError::MissingParameter);
    else
        result = host_.AskMessage(title, text, flags);
    int pause = host_.MessageBoxPause();
    if (pause > 0) PumpMessagesFor(pause);
    return result;
}

void ScriptEngine::PumpMessagesFor(int ms) {
    const int64_t start = platform::MonotonicNanoseconds();
    const int64_t wait = int64_t(ms) * 1000000;
    for (;;) {
        host_.ProcessMessages();
        const int64_t elapsed = platform::MonotonicNanoseconds() - start;
        if (elapsed >= wait) break;
        // Short sleeps keep window messages served within a few milliseconds while the
        // wait itself costs almost no processor time.
        const int64_t left = (wait - elapsed + 999999) / 1000000;
        platform::SleepMilliseconds(int(std::min<int64_t>(left, 5)));
    }
    lastPump_ = platform::CoarseMilliseconds();
}

Text ScriptEngine::ResolveScriptFile(TextView name) {
    return ResolveScriptFileIn(name, scriptDirectory);
}

Text ScriptEngine::ResolveScriptFileIn(TextView name, TextView directory) {
    if (auto existing = platform::ExistingAbsolutePath(ToUtf8(name))) return FromUtf8(*existing);
    if (!directory.empty()) {
        Text resolved(directory);
        resolved += name;
        return resolved;
    }
    return Text(name);
}

void ScriptEngine::LoadCursorLine(int lineIndex) {
    const Text& line = scriptLines_[size_t(lineIndex)];
    cursor.text = line.data();
    cursor.length = int(line.size());
    cursor.lineStart = line.data();
    cursor.decoded = &decodedLines_[size_t(lineIndex)];
}

void ScriptEngine::SetScriptLines(const std::vector<Text>& lines) {
    scriptLines_ = lines;
    decodedLines_.assign(scriptLines_.size(), DecodedLine{});
    for (size_t i = 0; i < scriptLines_.size(); ++i)
        decodedLines_[i].lineLength = int32_t(scriptLines_[i].size());
    labels_.clear();
    labelsKnown_ = false;
    cursor.lineStart = nullptr;
    cursor.decoded = nullptr;
}

int32_t ScriptEngine::FindLabelLine(TextView upperName) {
    constexpr size_t kLabelNameLimit = 127;
    if (!labelsKnown_) {
        // One pass over the lines; the first label line of a name wins.
        for (size_t i = 0; i < scriptLines_.size(); ++i) {
            const Text& line = scriptLines_[i];
            if (line.size() < 2 || line[0] != U':') continue;
            Text name = UpperAsciiCopy(TextView(line).substr(1, kLabelNameLimit));
            labels_.emplace(std::move(name), int32_t(i));
        }
        labelsKnown_ = true;
    }
    if (upperName.size() > kLabelNameLimit) return -1;
    auto found = labels_.find(upperName);
    return found == labels_.end() ? -1 : found->second;
}
