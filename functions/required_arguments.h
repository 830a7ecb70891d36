// SPDX-License-Identifier: MIT
// The arguments that built-in functions refuse to go without.
#pragma once

#include "engine/script_error.h"
#include "functions/function_evaluator.h"

// A function that fails with error when its argument number argument (1-based) is
// empty. It reads at least readsAtLeast arguments before it looks, so the arguments of a
// call up to that one are always scanned.
struct RequiredArgument {
    FunctionId function;
    int argument;
    int readsAtLeast;
    ScriptError error;
};

// The message-box functions refuse an empty text as the message commands do (error 2);
// the others give error 11. @REGREAD's key is required only for some roots, so it is not
// listed.
inline constexpr RequiredArgument kRequiredArguments[] = {
    {FunctionId::Asc, 1, 1, ScriptError::MissingArgument},
    {FunctionId::Greater, 2, 2, ScriptError::MissingArgument},
    {FunctionId::Input, 1, 1, ScriptError::MissingArgument},
    {FunctionId::IniRead, 2, 3, ScriptError::MissingArgument},
    {FunctionId::Mci, 1, 1, ScriptError::MissingArgument},
    {FunctionId::VerInfo, 1, 1, ScriptError::MissingArgument},
    {FunctionId::Ask, 1, 1, ScriptError::MissingParameter},
    {FunctionId::Query, 1, 1, ScriptError::MissingParameter},
    {FunctionId::MsgBox, 1, 3, ScriptError::MissingParameter},
};

// The required argument of a function; null when it has none.
constexpr const RequiredArgument* RequiredArgumentOf(FunctionId function) {
    for (const RequiredArgument& required : kRequiredArguments)
        if (required.function == function) return &required;
    return nullptr;
}
