// SPDX-License-Identifier: MIT
// The one list of what gvrun contains.
#include "runtime/libraries.h"

#include "dialogs/dialogs_library.h"
#include "engine/engine_library.h"
#include "functions/functions_library.h"

void OpenRuntimeLibraries(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    OpenEngineCommands(engine);
    OpenFunctions(engine, evaluator);
    OpenDialogs(engine, evaluator);
}
