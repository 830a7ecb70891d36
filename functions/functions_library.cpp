// SPDX-License-Identifier: MIT
// The list of the function library's families.
#include "functions/functions_library.h"

// Hands the same engine and evaluator to the attach function of each family in turn. Nothing is
// kept here, both objects being passed on by reference. A family gets attached through this call
// only if it has a line below.
void OpenFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator) {
    AttachStringFunctions(engine, evaluator);
    AttachArithmeticFunctions(engine, evaluator);
    AttachSystemFunctions(engine, evaluator);
    AttachDateTimeFunction(engine, evaluator);
    AttachVersionFunction(engine, evaluator);
    AttachIniFunctions(engine, evaluator);
    AttachMciFunction(engine, evaluator);
    AttachPromptFunctions(engine, evaluator);
    AttachListFunctions(engine, evaluator);
    AttachFileCommands(engine, evaluator);
    AttachRegistry(engine, evaluator);
    AttachWindowFunctions(engine, evaluator);
    AttachExternalFunction(engine, evaluator);
    AttachDdeItemFunction(engine, evaluator);
}
