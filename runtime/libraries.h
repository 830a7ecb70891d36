// SPDX-License-Identifier: MIT
// What gvrun contains.
#pragma once

class ScriptEngine;
class FunctionEvaluator;

// Opens every library of the runtime program for its one engine: the engine's commands,
// the functions and the dialog runtime.
void OpenRuntimeLibraries(ScriptEngine& engine, FunctionEvaluator& evaluator);
