// SPDX-License-Identifier: MIT
// How gvrun's hosts run a script: from the first line to its end, without pauses.
#include "engine/engine.h"
#include "runtime/hosts.h"

RunResult RunAsProgram(ScriptEngine& engine, ScriptText script) {
    engine.LoadScript(std::move(script));
    for (;;) {
        RunResult result = engine.RunScript();
        const bool paused = result.status == RunStatus::Paused;
        if (paused &&
            (result.pause == PauseReason::Break || result.pause == PauseReason::Breakpoint))
            continue;
        return result;
    }
}

// One command line from the parameters: a parameter holding a blank is quoted.
Text JoinParameters(const std::vector<std::string>& parameters) {
    Text line;
    for (const std::string& parameter : parameters) {
        if (!line.empty()) line.push_back(U' ');
        Text value = FromUtf8(parameter);
        if (value.find(U' ') != Text::npos) {
            line.push_back(U'"');
            line += value;
            line.push_back(U'"');
        } else {
            line += value;
        }
    }
    return line;
}
