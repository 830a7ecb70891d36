// SPDX-License-Identifier: MIT
// The script checker: what a script's text shows about its run before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/script_error.h"

// Errors are faults that fail the run when their line runs; warnings are faults a run
// may survive, and lines and variables that look like mistakes.
enum class Severity : uint8_t { Error, Warning };

// One finding: where (1-based line and column of the script file; a tab counts as one
// column), how bad, the language's error code when it has one (None otherwise) and the
// message, in the language's own words (UTF-8).
struct Finding {
    int32_t line = 0;
    int32_t column = 0;
    Severity severity = Severity::Error;
    ScriptError code = ScriptError::None;
    std::string message;
};

// A label line or a literal GOTO/GOSUB target: the 0-based line, the 1-based column and
// the length of the name in that line, and the name upper-cased (label lines: as FindLabel
// compares them, at most 127 characters).
struct LabelMention {
    int32_t line = 0;
    int32_t column = 0;
    int32_t length = 0;
    Text name;
};

// What the checker learns about a script besides its findings, for the editors.
struct ScriptOutline {
    std::vector<LabelMention> labels;      // label lines, in script order
    std::vector<LabelMention> references;  // literal GOTO and GOSUB targets
    std::vector<int32_t> dialogLines;      // 0-based lines of DIALOG CREATE
    // The letters A to Z of the variables that some line assigns or reads.
    std::string variables;
};

struct CheckResult {
    std::vector<Finding> findings;  // by line, then column
    ScriptOutline outline;
    bool HasErrors() const;
};

// Checks the lines of one script (as gvrun reads them from its file). Nothing is run and
// nothing outside the lines is looked at. Lines whose meaning depends on run-time text
// are passed over: a finding is an error only where the run is sure to fail on that line
// whenever it runs it.
CheckResult CheckScript(const std::vector<Text>& lines);

// How many characters of a finding's line an editor marks from its column (1-based): the
// word there, up to a blank, comma, semicolon or bracket; at least one.
int32_t FindingExtent(TextView line, int32_t column);

// "FILE:LINE:COLUMN: error: MESSAGE" (or warning), as compilers print them.
std::string FormatFinding(const std::string& file, const Finding& finding);
