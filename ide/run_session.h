// SPDX-License-Identifier: MIT
// RunSession: the state of the environment's run, from which every run control follows.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "base/script_text.h"
#include "base/text.h"
#include "engine/run_control.h"

class RunControl;

// The one record of where the run stands. Menus, toolbar buttons, shortcuts and the
// editor's read-only state are all derived from State(); nothing asks a widget. The
// session owns the engine's run-ended hook, so a pause or an end is reported from inside
// the pass (a script's dialog is still open while its error is shown), and it keeps the
// engine's line breakpoints, which the script window's margin shows.
class RunSession : public QObject {
    Q_OBJECT

  public:
    enum class State : uint8_t {
        NoScript,  // before a script is in use
        Idle,      // a script is loaded; a run starts from its first line
        Running,   // a pass is active
        Paused,    // single step, BREAK, a breakpoint or Stop; the run can go on
    };
    // The commands that start or resume a pass.
    enum class Command : uint8_t {
        Run,          // afresh at full speed, or resume a paused run without tracing
        Trace,        // always afresh, tracing
        Continue,     // resume a paused run (afresh when none), tracing
        Step,         // one line, afresh when nothing is paused
        RunToCursor,  // like Run, pausing before the given line unless the run ends first
    };

    explicit RunSession(RunControl& run, QObject* parent = nullptr);
    ~RunSession() override;

    State Current() const { return state_; }

    // A script was created or loaded: the engine is reset with commandLine, the run Idle.
    void ScriptOpened(const QString& commandLine);
    // Starts or resumes a pass over the script's lines, as the editor has them now.
    // Nothing happens (NotRun) while a pass is active, before a script is in use, or when
    // the script has no lines. cursorLine is the line
    // RunToCursor pauses before. ended has been emitted by the time it returns, or
    // unexpected when an exception escaped a command.
    RunResult Start(Command command, ScriptText script, const QString& commandLine,
                    int cursorLine = -1);
    // Asks the active pass to pause after its current line (code 31); ignored otherwise.
    void Stop();
    // Back to the first line: the engine is reset with commandLine; a paused run ends.
    void Reset(const QString& commandLine);
    // An exception was reported outside the engine's own boundary: the run controls go
    // back to Idle (the pass, if one is still active, reports its own end later).
    void ExceptionReported();

    // The engine's line breakpoints.
    void SetBreakpoint(int lineIndex, bool on);
    bool HasBreakpoint(int lineIndex) const;
    void ClearBreakpoints();

  signals:
    void stateChanged(RunSession::State state);
    // A pass is about to run (after stateChanged to Running); trace tells whether it
    // traces.
    void starting(bool trace);
    // The pass paused (finished false) or the run ended: the engine's run-ended hook,
    // with the current line index and the error code.
    void ended(bool finished, int32_t line, int32_t code);
    // An exception escaped a command and ended the run.
    void unexpected(const QString& message);

  private:
    void SetState(State state);

    RunControl& run_;
    State state_ = State::NoScript;
};
