// SPDX-License-Identifier: MIT
// How IF/ELSE/END skipping classifies a script line.
#pragma once

#include "base/text.h"

enum class BlockLine { Ordinary, If, Else, End };

// The first word of a line as the run loop takes it, classified by its first occurrence
// in "IFELSEND": any leading part of IF, ELSE or END counts as that word, whatever the
// rest of the line holds. Skipping after a false IF and at an ELSE counts these lines.
BlockLine ClassifyBlockLine(const Text& line);
