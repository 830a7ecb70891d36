// SPDX-License-Identifier: MIT
// The dialog runtime's families and the call that opens them.
#pragma once

class ScriptEngine;
class FunctionEvaluator;

// The dialog runtime itself (the engine owns it from then on), the DIALOG command, and
// WAIT with the dialog-reading functions.
void AttachDialogRuntime(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachDialogCommand(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachDialogEvents(ScriptEngine& engine, FunctionEvaluator& evaluator);

// Gives the engine its dialog runtime and attaches the dialog commands and functions.
void OpenDialogs(ScriptEngine& engine, FunctionEvaluator& evaluator);
