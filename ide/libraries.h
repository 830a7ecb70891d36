// SPDX-License-Identifier: MIT
// What the development environment contains.
#pragma once

class ScriptEngine;
class FunctionEvaluator;

// Opens every library of the environment for its one engine: the engine's commands, the
// functions and the dialog runtime. The one list of what grovane runs.
void OpenEnvironmentLibraries(ScriptEngine& engine, FunctionEvaluator& evaluator);
