// The function side of an extension library.
#pragma once

class ScriptEngine;
class FunctionEvaluator;

// Makes @WORD(...) call the loaded library's function entry, WORD being the command word
// that EXTERNAL registered (the evaluator learns each new one).
void AttachExternalFunction(ScriptEngine& engine, FunctionEvaluator& evaluator);
