// SPDX-License-Identifier: MIT
// The message table of the script error codes.
#include "engine/script_error.h"

namespace {

// The position of each text is its error code, so the order must match the values of ScriptError:
// code 12, LabelNotFound, reads "Label not found". The blank entry at 0 keeps the later ones
// aligned.
constexpr const char* kMessages[] = {
    "",
    "Invalid Command",
    "Missing parameter(s)",
    "Style already defined",
    "Invalid list operation",
    "Invalid variable name",
    "\"=\" symbol expected",
    "Invalid @ function",
    "Syntax error in @ function",
    "Missing END or ELSE",
    "Command nested too deeply",
    "Missing argument(s) to @ function",
    "Label not found",
    "Invalid argument to @function",
    "Invalid parameter to command",
    "UNTIL without REPEAT",
    "Invalid style",
    "Dialog already exists",
    "Dialog control does not exist",
    "List index out of range",
    "File does not exist",
    "Cannot create control",
    "Operation invalid when no dialog showing",
    "Control name not valid",
    "Mismatched brackets",
    "Non-numeric value in arithmetic function",
    "Arithmetic error",
    "Insufficient memory for operation",
    "External library not available",
    "Unexpected error",
    "Breakpoint reached",
    "Stopped by user",
};

}  // namespace

std::string ErrorMessage(int32_t code) {
    // Stops negative codes too, which would otherwise index before the start of the table.
    if (code <= 0) return {};
    // 31 is the table's last index, written as a literal, so it has to change together with the
    // table; 32 gives "External command/function error 32".
    if (code > 31) return "External command/function error " + std::to_string(code);
    return kMessages[code];
}
