// The window and mouse functions of the evaluator.
#pragma once

class ScriptEngine;
class FunctionEvaluator;

// Attaches @WINEXISTS, @WINPOS, @WINTEXT, @WINCLASS, @WINACTIVE, @WINATPOINT and
// @MOUSEPOS to the evaluator.
void AttachWindowFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
