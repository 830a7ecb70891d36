// RunControl: the engine, its host for the environment, and the run-control calls.
#include "ide/run_control.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>

#include <exception>

#include "engine/program_commands.h"
#include "engine/script_engine.h"
#include "functions/function_evaluator.h"
#include "platform/gui/message_box.h"
#include "platform/gui/prompts.h"

int RunWindows::ScriptMessage(const QString& title, const QString& text, int flags) {
    return platform::ShowMessageBox(title, text, flags);
}

// The engine's host inside the environment: window messages are the environment's own
// event loop, message boxes and prompts are windows, and the tracing calls go to the
// script window and the debug window.
class IdeEngineHost final : public EngineHost {
  public:
    explicit IdeEngineHost(RunWindows& windows) : windows_(windows) {}

    void ProcessMessages() override { QCoreApplication::processEvents(); }
    int ShowMessage(TextView title, TextView text, int flags) override {
        return windows_.ScriptMessage(ToQString(title), ToQString(text), flags);
    }
    int MessageBoxPause() const override { return windows_.MessagePause(); }
    void Beep() override { QApplication::beep(); }
    Text ScriptCaption() override { return FromQString(windows_.ScriptCaption()); }
    void HighlightLine(int lineIndex) override { windows_.HighlightLine(lineIndex); }
    bool DebugWindowShown() override { return windows_.DebugWindowShown(); }
    void RefreshDebugWindow() override { windows_.RefreshDebugWindow(); }

    ScreenFigures PrimaryScreen() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return EngineHost::PrimaryScreen();
        const QRect area = screen->geometry();
        const int dotsPerInch = qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
        return {area.width(), area.height(), dotsPerInch};
    }
    Text ClipboardText() override { return FromQString(QGuiApplication::clipboard()->text()); }
    void SetClipboardText(TextView text) override {
        QGuiApplication::clipboard()->setText(ToQString(text));
    }
    void ClearClipboard() override { QGuiApplication::clipboard()->clear(); }

    bool InputBox(TextView title, TextView prompt, TextView initial, Text& answer) override {
        QString text;
        if (!platform::ShowInputBox(ToQString(title), ToQString(prompt), ToQString(initial), text))
            return false;
        answer = FromQString(text);
        return true;
    }
    bool ChooseFile(TextView title, TextView filters, Text& path) override {
        QString chosen;
        if (!platform::ShowFileOpenDialog(ToQString(title), ToQString(filters), lastFile_, chosen))
            return false;
        lastFile_ = chosen;
        path = FromQString(chosen);
        return true;
    }
    bool ChooseFolder(TextView title, Text& path) override {
        QString chosen;
        if (!platform::ShowFolderDialog(ToQString(title), chosen)) return false;
        path = FromQString(chosen);
        return true;
    }

  private:
    RunWindows& windows_;
    QString lastFile_;
};

RunControl::RunControl(RunWindows& windows)
    : host_(std::make_unique<IdeEngineHost>(windows)),
      engine_(std::make_unique<ScriptEngine>(*host_)),
      evaluator_(std::make_unique<FunctionEvaluator>(*engine_)) {}

RunControl::~RunControl() {
    // The dialog a paused run left open goes before the engine and its host.
    engine_->PrepareRun(U"");
}

void RunControl::PrepareRun(const QString& commandLine) {
    engine_->PrepareRun(FromQString(commandLine));
}

PassResult RunControl::Run(const std::vector<Text>& lines, bool singleStep, bool trace) {
    PassResult result;
    if (running_ || lines.empty()) return result;
    engine_->singleStep = singleStep;
    engine_->trace = trace;
    running_ = true;
    try {
        engine_->RunScript(lines);
    } catch (const std::exception& fault) {
        running_ = false;
        result.status = PassResult::Status::Unexpected;
        result.finished = true;
        result.line = engine_->currentLine;
        result.message = QString::fromUtf8(fault.what());
        return result;
    }
    running_ = false;
    result.finished = engine_->finished;
    result.line = engine_->currentLine;
    result.errorCode = engine_->errorCode;
    const bool pausing = result.errorCode == int32_t(ScriptError::BreakpointReached) ||
                         result.errorCode == int32_t(ScriptError::StoppedByUser);
    if (result.errorCode > 0 && !pausing)
        result.status = PassResult::Status::Failed;
    else
        result.status = result.finished ? PassResult::Status::Finished : PassResult::Status::Paused;
    return result;
}

void RunControl::RequestStop() {
    if (running_) engine_->stopRequest = true;
}

void RunControl::SetRunEndedHook(std::function<void(bool, int32_t, int32_t)> hook) {
    engine_->SetRunEndedHook(std::move(hook));
}

namespace {

// A line index after count lines were inserted at at.
void ShiftForInsert(int32_t& index, int32_t at, int32_t count) {
    if (index >= at) index += count;
}

// A line index after the lines at .. at + count - 1 were removed: one inside them moves
// to the line that follows them.
void ShiftForRemove(int32_t& index, int32_t at, int32_t count) {
    if (index >= at + count)
        index -= count;
    else if (index >= at)
        index = at;
}

}  // namespace

void RunControl::LinesInserted(int32_t at, int32_t count) {
    if (count <= 0) return;
    ShiftForInsert(engine_->currentLine, at, count);
    for (int i = 1; i <= engine_->repeatDepth && i < kStackLimit; ++i)
        ShiftForInsert(engine_->repeatStack[size_t(i)], at, count);
    for (int i = 1; i <= engine_->gosubDepth && i < kStackLimit; ++i)
        ShiftForInsert(engine_->gosubStack[size_t(i)].lineIndex, at, count);
}

void RunControl::LinesRemoved(int32_t at, int32_t count) {
    if (count <= 0) return;
    ShiftForRemove(engine_->currentLine, at, count);
    for (int i = 1; i <= engine_->repeatDepth && i < kStackLimit; ++i)
        ShiftForRemove(engine_->repeatStack[size_t(i)], at, count);
    for (int i = 1; i <= engine_->gosubDepth && i < kStackLimit; ++i)
        ShiftForRemove(engine_->gosubStack[size_t(i)].lineIndex, at, count);
}

QString RunControl::Parameter(int n) const {
    if (n < 1 || n > 9) return {};
    return ToQString(engine_->valueSlots[size_t(n - 1)]);
}

QString RunControl::Variable(char letter) const {
    if (letter < 'A' || letter > 'Z') return {};
    return ToQString(engine_->valueSlots[size_t(9 + (letter - 'A'))]);
}

bool RunControl::ListExists(int n) const {
    return n >= 1 && n <= 9 && engine_->lists[size_t(n - 1)] != nullptr;
}

int RunControl::ListCount(int n) const {
    if (!ListExists(n)) return 0;
    const ScriptList& list = *engine_->lists[size_t(n - 1)];
    return int(list.items.size() + list.pending.size());
}

QString RunControl::ListItem(int n, int index) const {
    if (!ListExists(n) || index < 0) return {};
    const ScriptList& list = *engine_->lists[size_t(n - 1)];
    if (size_t(index) < list.items.size()) return ToQString(list.items[size_t(index)]);
    const size_t pending = size_t(index) - list.items.size();
    return pending < list.pending.size() ? ToQString(list.pending[pending]) : QString();
}

int RunControl::ListPosition(int n) const {
    return ListExists(n) ? engine_->lists[size_t(n - 1)]->cursor : 0;
}

bool RunControl::Status() const { return engine_->statusFlag; }
int32_t RunControl::CurrentLine() const { return engine_->currentLine; }
bool RunControl::DialogShowing() const { return engine_->DialogShowing(); }

int RunControl::StartProgram(const QString& file, bool wait) {
    return ::StartProgram(*engine_, U"open", FromQString(file), U"", kNormalPriorityClass, wait,
                          kShowNormal, U"");
}

int RunControl::RunWithRuntime(const QString& file, bool wait) {
    return ::RunWithRuntime(*engine_, FromQString(file), wait, false);
}
