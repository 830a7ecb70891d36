// SPDX-License-Identifier: MIT
// gvrun --dap: the debug adapter on standard input and output.
#pragma once

// Speaks the Debug Adapter Protocol until the client disconnects or the input ends:
// launch (program, args, console), breakpoints (and BREAK lines), continue, next, pause,
// the GOSUB stack, parameters, variables, lists and the status flag, a read-only
// evaluate, INFO and WARN as output. Returns the program's exit status.
int RunDebugAdapter();
