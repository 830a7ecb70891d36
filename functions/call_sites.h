// SPDX-License-Identifier: MIT
// What the function evaluator remembers about the calls of each script line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// How one argument of a call site reads. Where an argument starts and ends, and whether
// it is a single piece, depends on the line's text alone (inserted text is never
// scanned), so it is worked out once; only the variable's value is read anew.
struct ArgumentShape {
    enum Kind : int8_t { Empty, Plain, Variable, Other };
    Kind kind = Other;
    int8_t slot = 0;  // Variable: the index of the variable in the value slots
    // Line offset of the scan position the argument is read from; -1 until known.
    int32_t from = -1;
    int32_t end = 0;    // line offset behind the text under the cursor then
    int32_t start = 0;  // Plain: line offset of the text
    int32_t to = 0;     // line offset of the scan position behind the argument
};

class FunctionCall;
class DirectCall;
using FunctionHandler = void (*)(FunctionCall&);
using DirectHandler = bool (*)(DirectCall&);

// One argument of a call, decoded from the line's text: where it ends and what it is.
// Positions are the cursor's scan positions for the text the call was decoded in.
struct DecodedArgument {
    enum Kind : int8_t {
        Empty,     // nothing but blanks
        Plain,     // one run of characters that need no handling
        Variable,  // one %1..%9 or %A..%Z reference
        Call,      // one call, directly followed by the terminator
        Scanned,   // anything else: read by the scanner when the call runs
    };
    Kind kind = Scanned;
    int8_t slot = 0;       // Variable: the index of the variable in the value slots
    int32_t integer = 0;   // Plain: ToInteger of the text
    int32_t start = 0;     // Plain: position of the text; Call: position of the "@"
    int32_t length = 0;    // Plain: length of the text
    int32_t terminator = 0;  // position of the "," or ")" behind the argument
};

// The arguments of a call site up to its ")", and the cursor text they were decoded in:
// the text of a line under the cursor is trimmed when the line runs, but untrimmed when
// a jump loads it, and the positions hold only for the one they were worked out in.
struct DecodedArguments {
    int32_t base = 0;    // line offset of the cursor's text
    int32_t length = 0;  // length of the cursor's text
    int32_t close = 0;   // position of the call's ")"
    std::vector<DecodedArgument> arguments;
    // The function's direct form, when the arguments allow it, and the handler it stands
    // for: it is used only while that handler is the one attached.
    DirectHandler direct = nullptr;
    FunctionHandler directFor = nullptr;
    int16_t function = -1;  // the built-in function of the direct form
};

// One function call recognised in a line, by the offset of its "@" in the line.
struct CallSite {
    static constexpr size_t kRememberedArguments = 4;
    // Only the first calls of a line are remembered, so that a line of thousands of calls
    // is not searched call by call.
    static constexpr size_t kRememberedCalls = 16;
    int32_t at;        // offset of the "@" in the line
    int32_t open;      // offset of the "(" in the line; -1 when there is none in time
    int16_t function;  // the built-in function, -1 when the name is not one
    // Whether decoding the arguments was tried; decoded holds them when it succeeded.
    bool decodeTried = false;
    std::array<ArgumentShape, kRememberedArguments> arguments{};
    std::unique_ptr<DecodedArguments> decoded;
};
