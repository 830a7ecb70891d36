// SPDX-License-Identifier: MIT
// RunControl: the engine, the desktop host it runs in, and the run-control calls.
#include "ide/run_control.h"

#include <exception>

#include "engine/engine.h"
#include "engine/program_starting.h"
#include "functions/function_evaluator.h"
#include "ide/libraries.h"
#include "platform/gui/message_box.h"
#include "runtime/desktop_host.h"

// Joins the script engine to the environment's windows in both directions. Outward, the engine
// calls its host, which converts the text and passes the request to RunWindows, to Qt or to a
// platform dialog. Inward, RunControl converts the arguments, calls the engine and copies the
// outcome into types that need no engine header. PrepareRun resets the engine for a run from the
// first line; Run then makes one pass, and a paused run goes on with another Run without a reset
// between them.
int RunWindows::ScriptMessage(const QString& title, const QString& text, int flags) {
    return platform::ShowMessageBox(title, text, flags);
}

// The engine's host in the environment is the desktop host of gvrun, told the script
// window's caption, the environment's message box and pause, and its main window; a
// traced run highlights its next line and refreshes the debug window through the
// engine's trace hook.
RunControl::RunControl(RunWindows& windows)
    : host_(std::make_unique<DesktopHost>()),
      engine_(std::make_unique<ScriptEngine>(*host_)),
      evaluator_(std::make_unique<FunctionEvaluator>(*engine_)) {
    host_->SetScriptCaption([&windows] { return FromQString(windows.ScriptCaption()); });
    host_->SetMessageBox([&windows](const QString& title, const QString& text, int flags) {
        return windows.ScriptMessage(title, text, flags);
    });
    host_->SetMessagePause(windows.MessagePause());
    host_->SetMainWindowId([&windows] { return windows.MainWindowId(); });
    engine_->SetTraceHook([&windows](int32_t nextLine) {
        windows.HighlightLine(nextLine);
        if (windows.DebugWindowShown()) windows.RefreshDebugWindow();
    });
    OpenEnvironmentLibraries(*engine_, *evaluator_);
}

// The body runs before any member is destroyed, so engine, evaluator and host are all still there
// while the reset closes the dialog.
RunControl::~RunControl() {
    // The dialog a paused run left open goes before the engine and its host.
    engine_->PrepareRun(U"");
}

void RunControl::PrepareRun(const QString& commandLine) {
    engine_->PrepareRun(FromQString(commandLine));
}

RunResult RunControl::Run(ScriptText script, bool singleStep, bool trace) {
    if (engine_->Running() || script.empty()) return {};
    engine_->SetSingleStep(singleStep);
    engine_->SetTrace(trace);
    engine_->LoadScript(std::move(script));
    return engine_->RunScript();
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

// Zero and negative counts are dropped here, so the engine is told only of real shifts;
// LinesRemoved does the same.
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
    return ToQString(engine_->LastError().detail);
}
bool RunControl::DialogShowing() const {
    return engine_->DialogShowing();
}

void RunControl::PumpMessagesFor(int ms) {
    engine_->PumpMessagesFor(ms);
}

// The leading :: picks the free function. Inside the class the plain name would find this member,
// whose parameters do not match. RunWithRuntime needs it for the same reason.
int RunControl::StartProgram(const QString& file, bool wait) {
    return ::StartProgram(*engine_, U"open", FromQString(file), U"", kNormalPriorityClass, wait,
                          kShowNormal, U"");
}

int RunControl::RunWithRuntime(const QString& file, bool wait) {
    return ::RunWithRuntime(*engine_, FromQString(file), wait, false);
}
