// SPDX-License-Identifier: MIT
// Icons drawn in code: the one painter behind the environment's and the icon editor's glyphs.
#pragma once

#include <QIcon>

#include <functional>

class QPainter;

// An icon whose pictures draw paints on a design grid of grid x grid units: one picture of
// grid pixels and one of twice as many, so a display of twice the density uses the larger
// one and both stay sharp. The larger picture is always antialiased, the base one when
// smoothBase is set (a 16-pixel line drawing reads better without).
QIcon PaintedIcon(int grid, const std::function<void(QPainter&)>& draw, bool smoothBase);
