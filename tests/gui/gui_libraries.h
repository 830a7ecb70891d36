// SPDX-License-Identifier: MIT
// What the GUI tests' engines contain: everything gvrun contains.
#pragma once

#include "dialogs/dialogs_library.h"
#include "engine/engine_library.h"
#include "functions/functions_library.h"

inline void OpenGuiTestLibraries(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    OpenEngineCommands(engine);
    OpenFunctions(engine, evaluator);
    OpenDialogs(engine, evaluator);
}
