// SPDX-License-Identifier: MIT
// The one list of what the environment's engine contains.
#include "ide/libraries.h"

#include "dialogs/dialogs_library.h"
#include "engine/engine_library.h"
#include "functions/functions_library.h"

void OpenEnvironmentLibraries(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    OpenEngineCommands(engine);
    OpenFunctions(engine, evaluator);
    OpenDialogs(engine, evaluator);
}
