// SPDX-License-Identifier: MIT
// The two pixel buffers of a 32 x 32, 16-colour icon: colour bits and AND mask.
#pragma once

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>

inline constexpr int kIconSize = 32;

// The colour buffer holds 4 bits per pixel, 16 bytes per row, the left pixel of a byte in
// its high nibble; the mask buffer 1 bit per pixel, 4 bytes per row, the leftmost pixel
// in the most significant bit, 1 where the screen shows through.
struct IconBits {
    std::array<uint8_t, 512> colour{};
    std::array<uint8_t, 128> mask{};
};

// In which order the rows of the picture go into the buffers: the preview is built top
// row first, a saved file holds the bottom row first.
enum class RowOrder { TopDown, BottomUp };

// Scans a 32 x 32 picture: a pixel of the transparent colour gets mask bit 1 and colour
// index 0, any other pixel mask bit 0 and its palette index (RGBColor). Pixels outside
// the picture (a smaller one) count as transparent.
IconBits ScanPicture(const QImage& picture, QColor transparent, RowOrder order);

// The icon the buffers describe, as a 32 x 32 ARGB image: palette colours where the mask
// bit is 0, fully transparent where it is 1 (with colour index 0; any other index there
// would invert the screen, which an image cannot show, and is drawn transparent too).
QImage ImageFromBits(const IconBits& bits, RowOrder order);
