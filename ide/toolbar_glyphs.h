// SPDX-License-Identifier: MIT
// The main window's toolbar glyphs, drawn in code so that they need no image files.
#pragma once

#include <QIcon>

enum class ToolbarIcon {
    New,
    Open,
    Save,
    Print,
    Cut,
    Copy,
    Paste,
    Search,
    Run,
    Trace,
    Continue,
    Stop,
    Step,
    Watch,
    MakeExe,
    Help,
    HelpSearch,
    Program
};

// A 20 x 20 glyph (and its 40 x 40 form for scaled screens). The disabled state is the
// greyed form Qt derives from it, which makes the two states of each button. Its outlines
// follow the application's palette as it is when the glyph is made: a dark palette gives
// light outlines.
QIcon ToolbarGlyph(ToolbarIcon glyph);
