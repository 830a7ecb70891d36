// SPDX-License-Identifier: MIT
// The engine's host header: what a program or a test includes to run scripts.
//
// A host builds one ScriptEngine on its EngineHost (engine/host.h), opens the libraries
// it contains (OpenEngineCommands here, OpenFunctions and OpenDialogs above), and then
// drives runs through these calls of ScriptEngine only:
//
//   PrepareRun(commandLine)          a run from the top; %1..%9 from the command line
//   LoadScript(script)               the lines the passes run (base/script_text.h: a file's
//                                    bytes, UTF-8 text, a built program's lines, or Text)
//   RunScript() -> RunResult         one pass: finished, paused and why, failed, unexpected
//   RunScript(lines) -> RunResult    LoadScript with a copy of lines, then one pass
//   SetSingleStep(on), SetTrace(on)  the pass returns after every line / traces
//   SetTraceHook(hook)               told the next line after every traced line
//   SetRunEndedHook(hook)            told finished, line and code after every pass
//   RequestStop()                    ends the active pass after its line (code 31)
//   SetBreakpoint(line, on), HasBreakpoint, ClearBreakpoints, Breakpoints
//   LinesInserted(at, n), LinesRemoved(at, n)   line edits while a run is paused
//   Running(), Paused(), Finished()  where the run is
//   State()                          the read-only view of parameters, variables, lists
//   LastError()                      the code and detail of the last pass's error
//   SetApplicationTitle(title)       the title message boxes start each run with
//   LibraryState<T>()                state a library keeps per engine
//
// The engine's other calls are for the command families (engine/, functions/,
// dialogs/), which include engine/script_engine.h; no host or test changes the run's
// state except through the calls above.
#pragma once

#include "engine/engine_library.h"
#include "engine/engine_state.h"
#include "engine/host.h"
#include "engine/run_control.h"
#include "engine/script_engine.h"
