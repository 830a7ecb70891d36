// SPDX-License-Identifier: MIT
// RUN, RUNH, RUNM, RUNZ and SHELL.
#include "engine/engine_library.h"
#include "engine/program_starting.h"
#include "engine/script_engine.h"

namespace {

// Turns script parameters into a program start and records the result. The four RUN forms differ
// only in the show value they give RunShown; SHELL reads its own verb and directory and shows
// normally. Both paths end in SetOutcome, where -1 alone clears the status: a program that ends
// with 3 still counts as a success.
void SetOutcome(ScriptEngine& engine, int32_t exit) {
    engine.SetLastExitCode(exit);
    engine.SetStatus(exit != -1);
}

void RunShown(ScriptEngine& engine, int show) {
    const Text line = engine.RequiredParameter();
    if (engine.Failed()) return;
    Text program, arguments;
    SplitCommandLine(line, program, arguments);
    // A word other than WAIT means no waiting, but it still takes up the place before the
    // priority.
    const bool wait = EqualsIgnoringAsciiCase(engine.NextParameter(), U"WAIT");
    const int priority = PriorityClassOf(engine.NextParameter());
    SetOutcome(engine,
               StartProgram(engine, U"open", program, arguments, priority, wait, show, U""));
}

void Run(ScriptEngine& engine) {
    RunShown(engine, kShowNormal);
}
void RunH(ScriptEngine& engine) {
    RunShown(engine, kShowHidden);
}
void RunM(ScriptEngine& engine) {
    RunShown(engine, kShowMaximised);
}
void RunZ(ScriptEngine& engine) {
    RunShown(engine, kShowMinimised);
}

void Shell(ScriptEngine& engine) {
    // The verb is read first and may be empty, which works like "open"; only the file is required.
    const Text verb = engine.NextParameter();
    const Text file = engine.RequiredParameter();
    const Text parameters = engine.NextParameter();
    const Text directory = engine.NextParameter();
    if (engine.Failed()) return;
    const bool wait = EqualsIgnoringAsciiCase(engine.NextParameter(), U"WAIT");
    const int priority = PriorityClassOf(engine.NextParameter());
    SetOutcome(engine, StartProgram(engine, verb, file, parameters, priority, wait, kShowNormal,
                                    directory));
}

}  // namespace

void AttachProgramCommands(ScriptEngine& engine) {
    engine.AttachCommand(Command::Run, Run);
    engine.AttachCommand(Command::RunH, RunH);
    engine.AttachCommand(Command::RunM, RunM);
    engine.AttachCommand(Command::RunZ, RunZ);
    engine.AttachCommand(Command::Shell, Shell);
}
