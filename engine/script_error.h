// SPDX-License-Identifier: MIT
// Script error codes and their fixed messages.
#pragma once

#include <cstdint>
#include <string>

// The codes a command, the scanner or a function stores in the engine. 0 is no error;
// 30 and 31 pause a run instead of ending it; codes above 31 come from extension
// libraries.
enum class ScriptError : int32_t {
    None = 0,
    InvalidCommand = 1,
    MissingParameter = 2,
    StyleAlreadyDefined = 3,
    InvalidListOperation = 4,
    InvalidVariableName = 5,
    EqualsExpected = 6,
    InvalidFunction = 7,
    FunctionSyntax = 8,
    MissingEndOrElse = 9,
    NestedTooDeeply = 10,
    MissingArgument = 11,
    LabelNotFound = 12,
    InvalidArgument = 13,
    InvalidParameter = 14,
    UntilWithoutRepeat = 15,
    InvalidStyle = 16,
    DialogExists = 17,
    NoSuchControl = 18,
    ListIndexOutOfRange = 19,
    FileDoesNotExist = 20,
    CannotCreateControl = 21,
    NoDialogShowing = 22,
    InvalidControlName = 23,
    MismatchedBrackets = 24,
    NonNumericValue = 25,
    ArithmeticError = 26,
    InsufficientMemory = 27,
    LibraryNotAvailable = 28,
    UnexpectedError = 29,
    BreakpointReached = 30,
    StoppedByUser = 31,
};

// The message of a code: the fixed text for 1 to 31, "External command/function error "
// and the number above 31, empty for 0 and below.
std::string ErrorMessage(int32_t code);
