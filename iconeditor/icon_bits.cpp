// SPDX-License-Identifier: MIT
// Scanning a picture into icon buffers and turning buffers back into an image.
#include "iconeditor/icon_bits.h"

#include "iconeditor/icon_palette.h"

namespace {

// The mapping is its own inverse, so scanning and reading back share it; BottomUp sends row 0 to
// 31.
int BufferRow(int row, RowOrder order) {
    return order == RowOrder::TopDown ? row : kIconSize - 1 - row;
}

}  // namespace

IconBits ScanPicture(const QImage& picture, QColor transparent, RowOrder order) {
    IconBits bits;
    // The alpha byte is dropped on both sides, so pixels match by colour alone.
    const QRgb transparentRgb = transparent.rgb() & RGB_MASK;
    for (int y = 0; y < kIconSize; ++y) {
        const int row = BufferRow(y, order);
        for (int x = 0; x < kIconSize; ++x) {
            const bool inside = x < picture.width() && y < picture.height();
            const QRgb pixel = inside ? (picture.pixel(x, y) & RGB_MASK) : transparentRgb;
            int index = 0;
            if (pixel == transparentRgb)
                bits.mask[row * 4 + x / 8] |= uint8_t(0x80 >> (x % 8));
            else
                index = RGBColor(pixel);
            // Two pixels share a byte, so each is added with an or; this relies on the buffers
            // starting at zero. Index 9 at x = 4 adds 0x90 to byte 2, at x = 5 it adds 0x09.
            bits.colour[row * 16 + x / 2] |= uint8_t(x % 2 == 0 ? index << 4 : index);
        }
    }
    return bits;
}

// The order must be the one the buffers were scanned with, or the picture comes out upside down.
QImage ImageFromBits(const IconBits& bits, RowOrder order) {
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
    for (int y = 0; y < kIconSize; ++y) {
        const int row = BufferRow(y, order);
        for (int x = 0; x < kIconSize; ++x) {
            const bool masked = (bits.mask[row * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
            const uint8_t byte = bits.colour[row * 16 + x / 2];
            const int index = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
            image.setPixel(x, y, masked ? 0u : kIconPalette[index]);
        }
    }
    return image;
}
