// One of the nine numbered string lists of a run.
#pragma once

#include <vector>

#include "engine/text.h"

// A list of texts with a cursor, owned by the engine and destroyed at the end of a
// finished run and by PrepareRun. The LIST command and the list functions work on it.
struct ScriptList {
    std::vector<Text> items;
    int cursor = 0;
    bool sorted = false;
};
