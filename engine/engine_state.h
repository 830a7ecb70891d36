// SPDX-License-Identifier: MIT
// The read-only view of a run's state that hosts, the debug window and tests use.
#pragma once

#include <cstdint>

#include "base/text.h"

class ScriptEngine;

// Parameters, variables, the numbered lists with their positions, the status flag and
// the current line, read without touching the engine's fields. A view stays valid as
// long as its engine; what it returns is valid until the engine runs again.
class EngineStateView {
  public:
    explicit EngineStateView(const ScriptEngine& engine) : engine_(engine) {}

    // %1..%9 for n = 1..9; empty for any other n.
    TextView Parameter(int n) const;
    // %A..%Z for letter 'A'..'Z' (either case); empty for any other character.
    TextView Variable(char32_t letter) const;

    // Lists 1..9.
    bool ListExists(int n) const;
    int ListCount(int n) const;
    Text ListItem(int n, int index) const;
    int ListPosition(int n) const;

    bool Status() const;
    // The open subroutine calls: how many, and the 0-based line of the GOSUB of call n
    // (1 the outermost .. GosubDepth() the innermost); -1 for any other n.
    int GosubDepth() const;
    int32_t GosubLine(int n) const;
    // 0-based index of the line that runs next.
    int32_t CurrentLine() const;
    bool Finished() const;

  private:
    const ScriptEngine& engine_;
};
