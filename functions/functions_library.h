// SPDX-License-Identifier: MIT
// The function library's families and the call that opens them.
#pragma once

class ScriptEngine;
class FunctionEvaluator;

// Each family attaches its functions to the evaluator, and the commands of this library
// (LIST, FILE, DIRECTORY, REGISTRY) to the engine.
void AttachStringFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachArithmeticFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachSystemFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachDateTimeFunction(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachVersionFunction(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachIniFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachMciFunction(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachPromptFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachListFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachFileCommands(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachRegistry(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachWindowFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
// @WORD(...) of the loaded extension library, WORD being the word EXTERNAL registered.
void AttachExternalFunction(ScriptEngine& engine, FunctionEvaluator& evaluator);
void AttachDdeItemFunction(ScriptEngine& engine, FunctionEvaluator& evaluator);

// Attaches every family of the function library.
void OpenFunctions(ScriptEngine& engine, FunctionEvaluator& evaluator);
