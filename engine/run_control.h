// SPDX-License-Identifier: MIT
// What one pass of a run tells its host.
#pragma once

#include <cstdint>

#include "base/text.h"

enum class RunStatus : uint8_t {
    NotRun,      // no lines, or a pass was already active (a run is never entered twice)
    Finished,    // the run is over without a script error (end, STOP, EXIT, or 30/31)
    Paused,      // single step, BREAK, a breakpoint or a stop request; Continue resumes
    Failed,      // a script error ended the run
    Unexpected,  // an exception escaped a command; the run is over
};

// What ended the pass when it was not the run's end.
enum class PauseReason : uint8_t { None, SingleStep, Break, Breakpoint, StopRequest };

struct RunResult {
    RunStatus status = RunStatus::NotRun;
    PauseReason pause = PauseReason::None;
    // The engine's finished flag after the pass.
    bool finished = true;
    // The current line index after the pass: the line that runs next (what the run-ended
    // hook receives; after an error one past the failing line).
    int32_t line = 0;
    // 0, a script error 1..29, 30 (BREAK or a breakpoint), 31 (stopped), or above 31
    // from an extension library.
    int32_t errorCode = 0;
    // The error's message; for Unexpected the exception's own text.
    Text message;
    // A line that says more than the message (the label a GOTO looked for), or empty.
    Text detail;
    // 0-based index of the line the run was on: the failing line, the line where an
    // exception escaped, otherwise the line that ran last (-1 before the first).
    int32_t reportLine = -1;
};
