// EXITWIN: shutting the machine down, powering it off or restarting it.
#include "engine/engine_library.h"
#include "engine/script_engine.h"
#include "platform/login_manager.h"

namespace {

constexpr std::string_view kExitWinWords = "SHUTDOWNPOWEROFFREBOOT";

void ExitWin(ScriptEngine& engine) {
    const Text word = engine.NextParameter();
    if (engine.Failed()) return;
    platform::PowerAction action;
    switch (word.empty() ? 0 : PackedPosition(kExitWinWords, UpperAsciiCopy(word))) {
        // Empty, a word the table does not hold, and SHUTDOWN all shut the machine down.
        case 0:
        case 1:
            action = platform::PowerAction::Halt;
            break;
        case 9:
            action = platform::PowerAction::PowerOff;
            break;
        case 17:
            action = platform::PowerAction::Reboot;
            break;
        // A fragment such as "DOWN" or "R" (found inside POWEROFF) names no action; rather
        // than guess at a shutdown, the script gets an error.
        default:
            engine.Fail(ScriptError::InvalidParameter);
            return;
    }
    // As before, the answer is not recorded: a refused request leaves the run going on.
    platform::RequestPowerAction(action, [&engine] { engine.Host().ProcessMessages(); });
}

}  // namespace

void AttachExitWinCommand(ScriptEngine& engine) {
    engine.AttachCommand(Command::ExitWin, ExitWin);
}
