// SPDX-License-Identifier: MIT
// BREAK lines: the rule the margin's marks and the context menu follow, and the one-pass
// scan of a loaded script's text that finds them with its line ends.
#pragma once

#include <QString>

#include <string_view>
#include <vector>

// True when the line, trimmed, begins with "BREAK" in any case.
bool IsBreakLine(const QString& line);

// What one pass over a script's UTF-8 text finds. Lines end at CR LF, LF or a lone CR,
// as the editor counts them.
struct ScriptTextScan {
    // The line ending of the first line break ("\n" when there is none).
    std::string_view eol = "\n";
    // True when some line break is of another kind than the first.
    bool mixedLineEnds = false;
    // The zero-based indexes of the lines IsBreakLine accepts, ascending.
    std::vector<int> breakLines;
};
ScriptTextScan ScanScriptText(std::string_view utf8);
