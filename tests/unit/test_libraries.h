// SPDX-License-Identifier: MIT
// What the unit tests' engines contain: the engine's commands and the functions, no
// dialog runtime (tests that need one attach a fake of their own).
#pragma once

#include "engine/engine_library.h"
#include "functions/functions_library.h"

inline void OpenTestLibraries(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    OpenEngineCommands(engine);
    OpenFunctions(engine, evaluator);
}
