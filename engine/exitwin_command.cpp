// EXITWIN: shutting the machine down, powering it off or restarting it.
#include "engine/engine_library.h"
#include "engine/script_engine.h"
#include "platform/login_manager.h"

namespace {

constexpr std::string_view kExitWinWords = "SHUTDOWNPOWEROFFREBOOT";

void ExitWin(ScriptEngine& engine) {
    const Text word = engine.NextParameter();
    if (engine.Failed()) return;
    PowerRequest request;
    switch (word.empty() ? 0 : PackedPosition(kExitWinWords, UpperAsciiCopy(word))) {
        // Empty, a word the table does not hold, and SHUTDOWN all shut the machine down.
        case 0:
        case 1:
            request = PowerRequest::Halt;
            break;
        case 9:
            request = PowerRequest::PowerOff;
            break;
        case 17:
            request = PowerRequest::Reboot;
            break;
        // A fragment such as "DOWN" or "R" (found inside POWEROFF) names no action; rather
        // than guess at a shutdown, the script gets an error.
        default:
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
    platform::RequestPowerAction(action, [&engine] { engine.Host().ProcessMessages(); });
}
