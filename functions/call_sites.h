// SPDX-License-Identifier: MIT
// What the function evaluator remembers about the calls of each script line.
#pragma once

#include <array>
#include <cstdint>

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

// One function call recognised in a line, by the offset of its "@" in the line.
struct CallSite {
    static constexpr size_t kRememberedArguments = 4;
    // Only the first calls of a line are remembered, so that a line of thousands of calls
    // is not searched call by call.
    static constexpr size_t kRememberedCalls = 16;
    int32_t at;        // offset of the "@" in the line
    int32_t open;      // offset of the "(" in the line; -1 when there is none in time
    int16_t function;  // the built-in function, -1 when the name is not one
    std::array<ArgumentShape, kRememberedArguments> arguments{};
};
