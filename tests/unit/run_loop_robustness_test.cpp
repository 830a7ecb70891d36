// SPDX-License-Identifier: MIT
// Guards engine/run_loop.cpp, the scanner and the evaluator against malformed scripts:
// generated scripts of keyword fragments, quotes, references, calls and stray bytes must
// run or end with an error code, with the engine's state intact.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/fuzz/script_runner.h"

namespace {

// Lines start with a command word (most of them valid, so that runs get far) and go on
// with fragments of parameters, quotes, references and calls.
const char* const kWords[] = {
    "INFO ", "WARN ",  "TITLE ", "IF ",   "ELSE",  "END",   "REPEAT", "UNTIL ",
    "GOTO ", "GOSUB ", "EXIT",   "STOP",  "BREAK", "SHIFT", "PARSE ", "OPTION ",
    "REM ",  ":L",     ":M",     "%A = ", "%B =",  "%1 = ", "BEEP",
};

// Words that end a run at once (error 1 or 6) or are skipped; rarer, so runs get further.
const char* const kRareWords[] = {"%", "I", "EL", "EN", "RE", "X ", ""};

const char* const kPieces[] = {
    "%",     "%A",       "%B",        "%1",
    "%0",    "%%",       "@",         "@LEN(",
    "@SUM(", "@SUBSTR(", "@FDIV(",    "@KEY(",
    "@HEX(", "@FORMAT(", "@GREATER(", "@NOT(",
    "@OK(",  "@POS(",    "@UPPER(",   "@X(",
    "(",     ")",        ")",         ",",
    ",",     "\"",       "\"\"",      " ",
    "  ",    "\t",       "L",         "M",
    "1",     "-1",       "$FF",       "0.5",
    "E5",    "x",        "\xC3\xA9",  "\xFF",
    "|",     ";",        "FIELDSEP",  "\xE2\x82\xAC",
    "\r",
};

std::string RandomScript(std::mt19937& random) {
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> lineCount(1, 30), pieceCount(0, 8);
    std::string script;
    const int lines = lineCount(random);
    for (int line = 0; line < lines; ++line) {
        script += random() % 20 == 0 ? kRareWords[random() % std::size(kRareWords)]
                                     : kWords[word(random)];
        const int pieces = pieceCount(random);
        for (int i = 0; i < pieces; ++i)
            script += kPieces[piece(random)];
        if (random() % 50 == 0) script += '\0';
        script += random() % 5 == 0 ? "\r\n" : "\n";
    }
    return script;
}

TEST(RunLoopRobustness, GeneratedScriptsRunOrFailCleanly) {
    std::mt19937 random(20261220);
    for (int i = 0; i < 20000; ++i) {
        const std::string script = RandomScript(random);
        ASSERT_TRUE(fuzzing::RunScriptBytes(script, std::chrono::milliseconds(20)))
            << "script #" << i << ":\n"
            << script;
    }
}

TEST(RunLoopRobustness, HugeAndBinaryInput) {
    std::string longLine = "INFO ";
    for (int i = 0; i < 100000; ++i)
        longLine += "@LEN(%A\"x,\")";
    EXPECT_TRUE(fuzzing::RunScriptBytes(longLine, std::chrono::milliseconds(2000)));
    std::string binary;
    std::mt19937 random(7);
    for (int i = 0; i < 1 << 20; ++i)
        binary += char(random() & 0xFF);
    EXPECT_TRUE(fuzzing::RunScriptBytes(binary, std::chrono::milliseconds(2000)));
}

}  // namespace
