// SPDX-License-Identifier: MIT
// EXITWIN: shutting the machine down, powering it off or restarting it.
#include "engine/engine_library.h"
#include "engine/script_engine.h"
#include "platform/login_manager.h"

namespace {

constexpr auto kExitWinWords =
    KeywordTable<PowerRequest>("SHUTDOWNPOWEROFFREBOOT", {{"SHUTDOWN", PowerRequest::Halt},
                                                          {"POWEROFF", PowerRequest::PowerOff},
                                                          {"REBOOT", PowerRequest::Reboot}});

void ExitWin(ScriptEngine& engine) {
    const Text word = engine.NextParameter();
    if (engine.Failed()) return;
    // Empty and a word the table does not hold shut the machine down, like SHUTDOWN.
    PowerRequest request = PowerRequest::Halt;
    const int position =
        word.empty() ? 0 : PackedPosition(kExitWinWords.packed, UpperAsciiCopy(word));
    // A fragment such as "DOWN" or "R" (found inside POWEROFF) names no action; rather
    // than guess at a shutdown, the script gets an error.
    if (position != 0 && !kExitWinWords.FindAt(position, request)) {
        engine.Fail(ScriptError::InvalidParameter);
        return;
    }
    // As before, the answer is not recorded: a refused request leaves the run going on.
    engine.Host().RequestPowerAction(engine, request);
}

}  // namespace

void AttachExitWinCommand(ScriptEngine& engine) {
    engine.AttachCommand(Command::ExitWin, ExitWin);
}

// Every host asks the login manager unless it chooses to ask nobody.
void EngineHost::RequestPowerAction(ScriptEngine& engine, PowerRequest request) {
    platform::PowerAction action = platform::PowerAction::Halt;
    if (request == PowerRequest::PowerOff) action = platform::PowerAction::PowerOff;
    if (request == PowerRequest::Reboot) action = platform::PowerAction::Reboot;
    platform::RequestPowerAction(action, [&engine] { engine.ServeMessages(); });
}
