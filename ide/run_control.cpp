// RunControl: the engine, its host for the environment, and the run-control calls.
#include "ide/run_control.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>

#include <exception>

#include "engine/program_starting.h"
#include "engine/run_control.h"
#include "engine/script_engine.h"
#include "functions/function_evaluator.h"
#include "ide/libraries.h"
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
    unsigned long MainWindowId() override { return windows_.MainWindowId(); }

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
      evaluator_(std::make_unique<FunctionEvaluator>(*engine_)) {
    OpenEnvironmentLibraries(*engine_, *evaluator_);
}

RunControl::~RunControl() {
    // The dialog a paused run left open goes before the engine and its host.
    engine_->PrepareRun(U"");
}

void RunControl::PrepareRun(const QString& commandLine) {
    engine_->PrepareRun(FromQString(commandLine));
}

RunResult RunControl::Run(const std::vector<Text>& lines, bool singleStep, bool trace) {
    if (engine_->Running() || lines.empty()) return {};
    engine_->SetSingleStep(singleStep);
    engine_->SetTrace(trace);
    return engine_->RunScript(lines);
}

bool RunControl::Running() const {
    return engine_->Running();
}

void RunControl::RequestStop() {
    if (engine_->Running()) engine_->RequestStop();
}

void RunControl::SetRunEndedHook(std::function<void(bool, int32_t, int32_t)> hook) {
    engine_->SetRunEndedHook(std::move(hook));
}

void RunControl::LinesInserted(int32_t at, int32_t count) {
    if (count > 0) engine_->LinesInserted(at, count);
}

void RunControl::LinesRemoved(int32_t at, int32_t count) {
    if (count > 0) engine_->LinesRemoved(at, count);
}

void RunControl::SetBreakpoint(int32_t lineIndex, bool on) {
    engine_->SetBreakpoint(lineIndex, on);
}

bool RunControl::HasBreakpoint(int32_t lineIndex) const {
    return engine_->HasBreakpoint(lineIndex);
}

void RunControl::ClearBreakpoints() {
    engine_->ClearBreakpoints();
}

QString RunControl::Parameter(int n) const {
    return ToQString(engine_->State().Parameter(n));
}

QString RunControl::Variable(char letter) const {
    return ToQString(engine_->State().Variable(char32_t(letter)));
}

bool RunControl::ListExists(int n) const {
    return engine_->State().ListExists(n);
}
int RunControl::ListCount(int n) const {
    return engine_->State().ListCount(n);
}

QString RunControl::ListItem(int n, int index) const {
    return ToQString(engine_->State().ListItem(n, index));
}

int RunControl::ListPosition(int n) const {
    return engine_->State().ListPosition(n);
}
bool RunControl::Status() const {
    return engine_->State().Status();
}
int32_t RunControl::CurrentLine() const {
    return engine_->State().CurrentLine();
}

QString RunControl::ErrorDetail() const {
    return ToQString(engine_->errorDetail);
}
bool RunControl::DialogShowing() const {
    return engine_->DialogShowing();
}

int RunControl::StartProgram(const QString& file, bool wait) {
    return ::StartProgram(*engine_, U"open", FromQString(file), U"", kNormalPriorityClass, wait,
                          kShowNormal, U"");
}

int RunControl::RunWithRuntime(const QString& file, bool wait) {
    return ::RunWithRuntime(*engine_, FromQString(file), wait, false);
}
