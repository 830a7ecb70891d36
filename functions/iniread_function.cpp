// SPDX-License-Identifier: MIT
// INIREAD: a value from the run's INI file, by the section rule of INIFILE.
#include <optional>
#include <string>

#include "engine/inifile_command.h"
#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "platform/ini_file.h"

namespace {

// The whole value is returned, however long: the 255-character buffer of the Windows
// profile functions only ever cut values short.
void IniRead(FunctionCall& call) {
    ScriptEngine& engine = call.Engine();
    const Text section = IniSection(engine, call.NextArgumentOr(U"Default"));
    const Text key = call.NextArgument();
    Text fallback = call.NextArgument();
    if (key.empty()) {
        call.Fail(ScriptError::MissingArgument);
        return;
    }
    std::optional<std::string> value =
        platform::ReadIniValue(ToUtf8(engine.Ini().fileName), ToUtf8(section), ToUtf8(key));
    call.result = value ? FromUtf8(*value) : std::move(fallback);
}

}  // namespace

void AttachIniFunctions(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::IniRead, IniRead);
}
