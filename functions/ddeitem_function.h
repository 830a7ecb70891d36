// @DDEITEM: requesting an item from the dialog's DDE conversation.
#pragma once

class ScriptEngine;
class FunctionEvaluator;

void AttachDdeItemFunction(ScriptEngine& engine, FunctionEvaluator& evaluator);
