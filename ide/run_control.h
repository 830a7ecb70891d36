// SPDX-License-Identifier: MIT
// RunControl: the environment's one door to the embedded script engine.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/script_text.h"
#include "base/text.h"
#include "engine/run_control.h"

class ScriptEngine;
class FunctionEvaluator;
class DesktopHost;

// What the engine needs from the environment's windows while a script runs.
class RunWindows {
  public:
    virtual ~RunWindows() = default;
    // The script window's caption: the script's path, or "Untitled.GVC".
    virtual QString ScriptCaption() = 0;
    // Called after every traced line with the index of the line that runs next.
    virtual void HighlightLine(int lineIndex) = 0;
    virtual bool DebugWindowShown() = 0;
    virtual void RefreshDebugWindow() = 0;
    // A script's message box (Windows style flags; the Windows number of the button) and
    // the pause after it, in milliseconds.
    virtual int ScriptMessage(const QString& title, const QString& text, int flags);
    virtual int MessagePause() const { return 1000; }
    // The X11 window id of the environment's main window, for an extension library's
    // Init; 0 when there is none.
    virtual unsigned long MainWindowId() { return 0; }
};

// Owns the engine, its function evaluator (with every function family, the dialog
// runtime among them) and the desktop host it runs in (runtime/desktop_host.h, gvrun's own
// host, told the windows' caption, message box, pause and main window); a traced line goes
// to HighlightLine and the debug window through the engine's trace hook. Every call into
// the engine that the environment makes goes through here, so that the engine's
// run-control interface is used in this one file pair only.
//
// The engine is not re-entrant: Run while a pass is active (a click served by a nested
// event loop) does nothing and returns NotRun. RunSession (ide/run_session.h) is what
// the windows drive; this class is its door to the engine.
class RunControl {
  public:
    explicit RunControl(RunWindows& windows);
    ~RunControl();
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // The engine's reset for a run from the first line: variables and lists cleared,
    // the dialog closed, %1..%9 from the words of commandLine (double quotes group).
    void PrepareRun(const QString& commandLine);
    // Loads script (the lines as they are now, edits made while paused included) and runs
    // one pass over it with the given flags, as the engine's RunScript reports it. The
    // end-of-run hook has been called when it returns, except for Unexpected (an
    // exception escaped a command), which the caller reports itself.
    RunResult Run(ScriptText script, bool singleStep, bool trace);
    bool Running() const;
    // Ends the active pass after its current line (code 31); ignored outside a pass.
    void RequestStop();
    // Installs the hook the engine calls after every pass: finished, line, code.
    void SetRunEndedHook(std::function<void(bool finished, int32_t line, int32_t code)> hook);

    // The editor inserted or removed whole lines at index at: a paused run keeps its
    // place on the same script line, and so do its REPEAT and GOSUB returns.
    void LinesInserted(int32_t at, int32_t count);
    void LinesRemoved(int32_t at, int32_t count);
    // The engine's line breakpoints: a run pauses before such a line (code 30).
    void SetBreakpoint(int32_t lineIndex, bool on);
    bool HasBreakpoint(int32_t lineIndex) const;
    void ClearBreakpoints();

    // The state the debug window shows.
    QString Parameter(int n) const;       // %1..%9
    QString Variable(char letter) const;  // %A..%Z
    bool ListExists(int n) const;         // lists 1..9
    int ListCount(int n) const;
    QString ListItem(int n, int index) const;
    int ListPosition(int n) const;
    bool Status() const;
    int32_t CurrentLine() const;
    // What the last error is about (the label a GOTO looked for); empty for most errors.
    QString ErrorDetail() const;
    bool DialogShowing() const;

    // Serves window messages for ms milliseconds (the pause after a message box), in
    // the engine's one message loop.
    void PumpMessagesFor(int ms);

    // Starts a program as SHELL does (verb "open", no parameters, normal priority,
    // shown normally): the exit code, 0 without waiting, negative when nothing started.
    int StartProgram(const QString& file, bool wait);
    // Runs a packaged tool with the runtime program; -1 when either cannot be found.
    int RunWithRuntime(const QString& file, bool wait);

  private:
    std::unique_ptr<DesktopHost> host_;
    std::unique_ptr<ScriptEngine> engine_;
    std::unique_ptr<FunctionEvaluator> evaluator_;
};
