// SPDX-License-Identifier: MIT
// RunSession: starting, pausing, resuming and ending runs, and the state they leave.
#include "ide/run_session.h"

#include "ide/run_control.h"

RunSession::RunSession(RunControl& run, QObject* parent) : QObject(parent), run_(run) {
    run_.SetRunEndedHook([this](bool finished, int32_t line, int32_t code) {
        SetState(finished ? State::Idle : State::Paused);
        emit ended(finished, line, code);
    });
}

RunSession::~RunSession() {
    run_.SetRunEndedHook({});
}

void RunSession::SetState(State state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state);
}

void RunSession::ScriptOpened(const QString& commandLine) {
    run_.PrepareRun(commandLine);
    SetState(State::Idle);
}

RunResult RunSession::Start(Command command, ScriptText script, const QString& commandLine,
                            int cursorLine) {
    if (script.empty() || state_ == State::NoScript || state_ == State::Running || run_.Running())
        return {};
    const bool singleStep = command == Command::Step;
    const bool trace = command != Command::Run && command != Command::RunToCursor;
    if (command == Command::Trace || state_ != State::Paused) run_.PrepareRun(commandLine);
    // Run to Cursor pauses at a breakpoint of its own, which goes again after the pass.
    const bool ownBreakpoint =
        command == Command::RunToCursor && cursorLine >= 0 && !run_.HasBreakpoint(cursorLine);
    if (ownBreakpoint) run_.SetBreakpoint(cursorLine, true);
    SetState(State::Running);
    emit starting(trace);
    const RunResult result = run_.Run(std::move(script), singleStep, trace);
    // No edit can move it during the pass: the editor is read-only while one is active.
    if (ownBreakpoint) run_.SetBreakpoint(cursorLine, false);
    if (result.status == RunStatus::Unexpected) {
        SetState(State::Idle);
        emit unexpected(ToQString(result.message));
    } else if (result.status == RunStatus::NotRun) {
        SetState(State::Idle);
    }
    return result;
}

void RunSession::Stop() {
    if (state_ == State::Running) run_.RequestStop();
}

void RunSession::Reset(const QString& commandLine) {
    run_.PrepareRun(commandLine);
    if (state_ != State::NoScript && state_ != State::Running) SetState(State::Idle);
}

void RunSession::ExceptionReported() {
    if (state_ != State::NoScript) SetState(State::Idle);
}

void RunSession::SetBreakpoint(int lineIndex, bool on) {
    run_.SetBreakpoint(lineIndex, on);
}

bool RunSession::HasBreakpoint(int lineIndex) const {
    return run_.HasBreakpoint(lineIndex);
}

void RunSession::ClearBreakpoints() {
    run_.ClearBreakpoints();
}
