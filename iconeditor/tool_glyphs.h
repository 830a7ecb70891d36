// SPDX-License-Identifier: MIT
// The pictures of the icon editor's tool buttons and its fixed "rebuilding" icon, drawn
// in code so that they stay sharp at any display scaling.
#pragma once

#include <QIcon>
#include <QImage>

enum class Glyph {
    New,
    Open,
    Save,
    Undo,
    Pen,
    FloodFill,
    Line,
    Rectangle,
    FilledRectangle,
    Ellipse,
    FilledEllipse,
    Help
};

// The glyph as an icon with 16 x 16 and 32 x 32 pictures, so a toolbar on a display of
// twice the density uses the larger one.
QIcon GlyphIcon(Glyph glyph);

// The fixed 32 x 32 picture the preview shows for a moment while it is rebuilt.
QImage RebuildingPicture();
