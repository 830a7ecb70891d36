// SPDX-License-Identifier: MIT
// Turns a 744-byte icon image into a QImage.
#include "exebuilder/icon_picture.h"

#include <optional>

#include "exebuilder/icon_image.h"

namespace {

constexpr int kSide = 32;
constexpr int kHeaderSize = 40;
constexpr int kPaletteSize = 64;
constexpr int kColourRowBytes = kSide / 2;
constexpr int kMaskRowBytes = kSide / 8;

}  // namespace

QImage IconImagePicture(const unsigned char* image) {
    const unsigned char* palette = image + kHeaderSize;
    const unsigned char* colour = palette + kPaletteSize;
    // The offsets add up to the whole image: the palette starts at 40, the colour rows at 104 and
    // the mask at 616, whose 128 bytes end at 744. The caller must supply all 744 bytes, as no
    // length is passed or checked.
    const unsigned char* mask = colour + kColourRowBytes * kSide;
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y) {
        const int row = kSide - 1 - y;  // the bitmaps run bottom-up
        for (int x = 0; x < kSide; ++x) {
            const unsigned char pair = colour[row * kColourRowBytes + x / 2];
            // Two pixels share a byte, the left one in the high half: x = 5 takes the low half of
            // byte 2. In the mask, x = 10 tests 0x20 of byte 1.
            const int index = (x % 2 == 0) ? pair >> 4 : pair & 0x0F;
            const bool clear = (mask[row * kMaskRowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
            const unsigned char* entry = palette + 4 * index;  // blue, green, red, reserved
            picture.setPixel(x, y, qRgba(entry[2], entry[1], entry[0], clear ? 0 : 255));
        }
    }
    return picture;
}

QImage IconFilePicture(const QString& path) {
    const std::optional<IconImage> image = ReadIconFileImage(path.toStdString());
    return image ? IconImagePicture(image->data()) : QImage();
}
