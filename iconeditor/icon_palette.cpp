// SPDX-License-Identifier: MIT
// The colour index rule of saved icons.
#include "iconeditor/icon_palette.h"

// Turns a colour into an index from 0 to 15 by thresholds, not by nearest distance.
int RGBColor(QRgb colour) {
    const int red = qRed(colour), green = qGreen(colour), blue = qBlue(colour);
    int index = (red != 0 ? 1 : 0) + (green != 0 ? 2 : 0) + (blue != 0 ? 4 : 0);
    if (index == 7) {
        index = (red < 192 || green < 192 || blue < 192) ? 8 : 7;
        // Overrides the 192 test: FF0101 is first 8, then 15.
        if (red > 240 || green > 240 || blue > 240) index = 15;
    } else if (red > 128 || green > 128 || blue > 128) {
        index += 8;
    }
    return index;
}
