// SPDX-License-Identifier: MIT
/* The built-in default icon image as data in the ".gvicon" section (see default_icon.h). */
#include "exebuilder/default_icon.h"

__attribute__((section(".gvicon"), aligned(16), used))
const unsigned char gv_default_icon_image[744] = {
#include "exebuilder/default_icon_image.inc"
};
