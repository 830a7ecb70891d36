// How gvrun's hosts run a script: from the first line to its end, without pauses.
#include "engine/engine.h"
#include "runtime/hosts.h"

RunResult RunAsProgram(ScriptEngine& engine, const std::vector<Text>& lines) {
    for (;;) {
        RunResult result = engine.RunScript(lines);
        const bool paused = result.status == RunStatus::Paused;
        if (paused &&
            (result.pause == PauseReason::Break || result.pause == PauseReason::Breakpoint))
            continue;
        return result;
    }
}
