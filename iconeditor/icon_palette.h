// SPDX-License-Identifier: MIT
// The standard 16-colour palette of saved icons and the rule that maps any colour to it.
#pragma once

#include <QColor>
#include <QRgb>

#include <array>

// The palette in the order of the file header: black, dark red, dark green, olive, navy,
// purple, teal, silver, grey, red, green, yellow, blue, magenta, cyan, white. The colour
// grid shows the same colours in the same order, so grid cell i is palette index i.
inline constexpr std::array<QRgb, 16> kIconPalette = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

// The palette index a colour is saved as (the colour index rule): 1 for red non-zero,
// plus 2 for green non-zero, plus 4 for blue non-zero. With all three non-zero the index
// is 8 when any component is below 192, otherwise 7, and 15 whenever any component is
// above 240. Otherwise 8 is added when any component is above 128. So 808080 is 8,
// C0C0C0 is 7, white is 15, FF0000 is 9 and 800000 is 1. Alpha is ignored.
int RGBColor(QRgb colour);
inline int RGBColor(const QColor& colour) {
    return RGBColor(colour.rgb());
}
