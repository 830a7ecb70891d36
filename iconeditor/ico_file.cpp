// SPDX-License-Identifier: MIT
// The .ico writer (the fixed 766-byte layout) and a bounds-checked .ico image reader.
#include "iconeditor/ico_file.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "iconeditor/icon_palette.h"

namespace {

// Stores the low 16 bits of value with the low byte first, the byte order of every number in an
// icon file; higher bits are dropped. The caller must leave room for both bytes.
void Put16(QByteArray& out, int at, uint32_t value) {
    out[at] = char(value & 0xFF);
    out[at + 1] = char((value >> 8) & 0xFF);
}

void Put32(QByteArray& out, int at, uint32_t value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// Little-endian reads that the caller has bounds-checked.
uint32_t Get16(const QByteArray& in, qsizetype at) {
    // The casts to uint8_t matter where char is signed: a byte of 0xFF would otherwise widen to -1
    // and fill the upper bits of the result.
    return uint8_t(in[at]) | (uint32_t(uint8_t(in[at + 1])) << 8);
}

uint32_t Get32(const QByteArray& in, qsizetype at) {
    return Get16(in, at) | (Get16(in, at + 2) << 16);
}

QString Tr(const char* text) {
    return QCoreApplication::translate("IcoFile", text);
}

// Compares the eight signature bytes. None of them is zero, so the literal is compared whole, and
// data shorter than eight bytes gives false.
bool IsPng(const QByteArray& image) {
    return image.startsWith("\x89PNG\r\n\x1a\n");
}

// A device-independent bitmap of an icon: the header's height covers the colour bits and
// the mask, so the image is half as high.
std::optional<IcoImage> ReadDib(const QByteArray& dib, QString* error) {
    // The order of the tests counts: the length comes first so that Get32 has bytes to read. A
    // header longer than 40 bytes is accepted, but it must fit in the data, because the palette is
    // looked for right behind it.
    if (dib.size() < 40 || Get32(dib, 0) < 40 || Get32(dib, 0) > uint32_t(dib.size())) {
        *error = Tr("The icon image has no bitmap header.");
        return std::nullopt;
    }
    const uint32_t headerSize = Get32(dib, 0);
    const int32_t width = int32_t(Get32(dib, 4));
    const int32_t doubleHeight = int32_t(Get32(dib, 8));
    const int bitCount = int(Get16(dib, 14));
    const uint32_t compression = Get32(dib, 16);
    const uint32_t coloursUsed = Get32(dib, 32);
    // A negative height would mean rows stored top first; it is refused here, so the loop below
    // can rely on bottom-up rows. The limits also keep the size arithmetic that follows small.
    if (width <= 0 || width > kLargestIcoSide || doubleHeight <= 0 ||
        doubleHeight > 2 * kLargestIcoSide || doubleHeight % 2 != 0) {
        *error = Tr("The icon image has an unsupported size.");
        return std::nullopt;
    }
    if (compression != 0 ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)) {
        *error = Tr("The icon image has an unsupported pixel format.");
        return std::nullopt;
    }
    const int height = doubleHeight / 2;
    // A colour count of 0, or one too large for the bit depth, means the full palette: 4 bits with
    // count 0 gives 16 entries, 64 bytes. Files from WriteIcoFile leave the count at 0 and take
    // this path.
    const qsizetype paletteCount =
        bitCount <= 8
            ? (coloursUsed != 0 && coloursUsed <= (1u << bitCount) ? coloursUsed : (1u << bitCount))
            : 0;
    const qsizetype paletteAt = headerSize;
    const qsizetype colourAt = paletteAt + paletteCount * 4;
    // Rows are padded to whole groups of 4 bytes. 32 pixels of 4 bits are 128 bits, so 16 bytes; a
    // mask row of 33 pixels needs 33 bits and takes 8 bytes.
    const qsizetype colourStride = ((qsizetype(width) * bitCount + 31) / 32) * 4;
    const qsizetype maskAt = colourAt + colourStride * height;
    const qsizetype maskStride = ((qsizetype(width) + 31) / 32) * 4;
    // A 32-bit image may leave its mask out; every other image needs it.
    const qsizetype needed = maskAt + (bitCount == 32 ? 0 : maskStride * height);
    // The reads of palette and colour bits below have no checks of their own and rest on this one.
    // For a 32 x 32 image of 4 bits with a 40-byte header the sum is 40 + 64 + 512 + 128 = 744.
    if (needed > dib.size()) {
        *error = Tr("The icon image is shorter than its header says.");
        return std::nullopt;
    }
    // Only a 32-bit image can get here without a complete mask. A partial one counts as none, and
    // the mask image then stays all 0.
    const bool hasMask = maskAt + maskStride * height <= dib.size();

    std::vector<QRgb> palette(static_cast<size_t>(paletteCount));
    for (qsizetype i = 0; i < paletteCount; ++i) {
        const qsizetype at = paletteAt + i * 4;
        palette[size_t(i)] = qRgb(uint8_t(dib[at + 2]), uint8_t(dib[at + 1]), uint8_t(dib[at]));
    }

    IcoImage image;
    image.width = width;
    image.height = height;
    image.colour = QImage(width, height, QImage::Format_ARGB32);
    image.mask = QImage(width, height, QImage::Format_Indexed8);
    image.mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // A new QImage has undefined contents, so the mask is cleared for the case that no mask bits
    // follow.
    image.mask.fill(0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const qsizetype rowAt = colourAt + colourStride * (height - 1 - y);  // bottom row first
        for (int x = 0; x < width; ++x) {
            QRgb pixel = 0;
            if (bitCount <= 8) {
                const qsizetype bit = qsizetype(x) * bitCount;
                const uint8_t byte = uint8_t(dib[rowAt + bit / 8]);
                // The leftmost pixel sits in the highest bits of its byte. With 4 bits, x = 3
                // gives bit 12, so byte 1 and shift 8 - 4 - 4 = 0, the low nibble; x = 2 gives
                // shift 4, the high one.
                const int shift = 8 - bitCount - int(bit % 8);
                const size_t index = (byte >> shift) & ((1u << bitCount) - 1);
                // A palette shorter than the bit depth allows can be overrun by an index in the
                // pixel data; such a pixel becomes black.
                pixel = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
            } else {
                const qsizetype at = rowAt + qsizetype(x) * (bitCount / 8);
                const int a = bitCount == 32 ? uint8_t(dib[at + 3]) : 255;
                pixel = qRgba(uint8_t(dib[at + 2]), uint8_t(dib[at + 1]), uint8_t(dib[at]), a);
                anyAlpha = anyAlpha || (bitCount == 32 && a != 0);
            }
            image.colour.setPixel(x, y, bitCount == 32 ? pixel : (pixel | 0xFF000000));
            if (hasMask) {
                const qsizetype at = maskAt + maskStride * (height - 1 - y) + x / 8;
                image.mask.setPixel(x, y, (uint8_t(dib[at]) >> (7 - x % 8)) & 1);
            }
        }
    }
    // A 32-bit image whose alpha bytes are all zero is an old-style image: its mask rules.
    image.alpha = anyAlpha;
    // The zero alpha bytes carry no meaning here, so the pixels are made opaque. This has to wait
    // until the whole image is read, since one nonzero alpha byte anywhere makes all of them
    // count.
    if (bitCount == 32 && !anyAlpha) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.colour.setPixel(x, y, image.colour.pixel(x, y) | 0xFF000000);
    }
    return image;
}

std::optional<IcoImage> ReadPng(const QByteArray& png, QString* error) {
    QImage decoded;
    if (!decoded.loadFromData(png, "PNG") || decoded.isNull()) {
        *error = Tr("The icon's PNG image cannot be read.");
        return std::nullopt;
    }
    IcoImage image;
    image.width = decoded.width();
    image.height = decoded.height();
    image.colour = decoded.convertToFormat(QImage::Format_ARGB32);
    image.mask = QImage(image.width, image.height, QImage::Format_Indexed8);
    image.mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.mask.fill(0);
    // Set even for a PNG without transparency: the conversion gives its pixels alpha 255, and
    // blending then returns their own colours. The mask stays 0 and is not consulted.
    image.alpha = true;
    return image;
}

// Where an image of an icon file lies and what its header says of it.
struct ImageEntry {
    // Counted from the start of the file, not from the end of the directory.
    qsizetype offset = 0;
    qsizetype size = 0;
    int width = 0;
    int height = 0;
    // Ranks 32 x 32 images against each other; ReadDib reads the depth again for itself.
    int bits = 0;
    bool png = false;
};

// PNG stores its numbers with the high byte first, unlike the rest of an icon file.
uint32_t Get32BigEndian(const QByteArray& in, qsizetype at) {
    return (uint32_t(uint8_t(in[at])) << 24) | (uint32_t(uint8_t(in[at + 1])) << 16) |
           (uint32_t(uint8_t(in[at + 2])) << 8) | uint32_t(uint8_t(in[at + 3]));
}

// Reads the size of one image from its header, without decoding it. Images larger than an
// icon can hold (kLargestIcoSide on a side) are refused here, so that no file can make
// the editor decode a picture of millions of pixels, however many entries point at it.
std::optional<ImageEntry> DescribeImage(const QByteArray& data, qsizetype offset, qsizetype size,
                                        QString* error) {
    ImageEntry entry;
    entry.offset = offset;
    entry.size = size;
    // 40 bytes cover both cases: the PNG fields end at byte 24 and the fixed bitmap header at byte
    // 40. An entry of size 0 gives an empty head and is refused below.
    const QByteArray head = data.mid(offset, std::min<qsizetype>(size, 40));
    if (IsPng(head)) {
        // 8 signature bytes, 4 of chunk length and 4 of chunk type come before width and height at
        // 16 and 20.
        if (head.size() < 24 || head.mid(12, 4) != "IHDR") {
            *error = Tr("The icon's PNG image cannot be read.");
            return std::nullopt;
        }
        entry.png = true;
        // Ranks a PNG equal to a 32-bit bitmap, whatever its real depth.
        entry.bits = 32;
        const uint32_t width = Get32BigEndian(head, 16);
        const uint32_t height = Get32BigEndian(head, 20);
        if (width == 0 || height == 0 || width > uint32_t(kLargestIcoSide) ||
            height > uint32_t(kLargestIcoSide)) {
            *error = Tr("An image of the icon file is larger than an icon can hold "
                        "(%1 x %1 pixels).")
                         .arg(kLargestIcoSide);
            return std::nullopt;
        }
        entry.width = int(width);
        entry.height = int(height);
        return entry;
    }
    if (head.size() < 40) {
        *error = Tr("The icon image has no bitmap header.");
        return std::nullopt;
    }
    const int32_t width = int32_t(Get32(head, 4));
    const int32_t doubleHeight = int32_t(Get32(head, 8));
    if (width > kLargestIcoSide || doubleHeight > 2 * kLargestIcoSide) {
        *error = Tr("An image of the icon file is larger than an icon can hold "
                    "(%1 x %1 pixels).")
                     .arg(kLargestIcoSide);
        return std::nullopt;
    }
    // Anything else wrong with the header is found when the image is read.
    entry.width = width;
    // Halved as in ReadDib, so that a stored 64 compares equal to kIconSize when the entries are
    // sorted.
    entry.height = doubleHeight / 2;
    entry.bits = int(Get16(head, 14));
    return entry;
}

}  // namespace

QByteArray WriteIcoFile(const IconBits& bits) {
    // Starting from zeros lets the code below set just the nonzero fields; compression and the
    // colour count, for instance, stay 0.
    QByteArray out(kIcoFileSize, '\0');
    // Icon directory.
    Put16(out, 2, 1);
    Put16(out, 4, 1);
    // Directory entry: planes and bit count stay 0, as the header below says it all.
    out[6] = char(kIconSize);
    out[7] = char(kIconSize);
    out[8] = char(16);
    // 744 is the image's length, 40 + 64 + 512 + 128, and 22 its offset, behind the 6-byte
    // directory and one 16-byte entry.
    Put32(out, 14, 744);
    Put32(out, 18, 22);
    // Bitmap information header; the height counts the colour bits and the mask.
    Put32(out, 22, 40);
    Put32(out, 26, kIconSize);
    Put32(out, 30, 2 * kIconSize);
    Put16(out, 34, 1);
    Put16(out, 36, 4);
    // 512 colour bytes plus 128 mask bytes.
    Put32(out, 42, 640);
    for (int i = 0; i < 16; ++i) {
        const QRgb colour = kIconPalette[size_t(i)];
        // Blue comes first, as ReadDib expects; the fourth byte of each entry stays 0.
        out[62 + i * 4] = char(qBlue(colour));
        out[62 + i * 4 + 1] = char(qGreen(colour));
        out[62 + i * 4 + 2] = char(qRed(colour));
    }
    // The palette ends at 62 + 64 = 126 and the colour bits at 126 + 512 = 638; the mask then
    // fills the file to 766. The rows are copied as they stand, so the buffers must already be
    // bottom row first.
    std::copy(bits.colour.begin(), bits.colour.end(), out.begin() + 126);
    std::copy(bits.mask.begin(), bits.mask.end(), out.begin() + 638);
    return out;
}

// Callers must go by the returned value, not by the text: a skipped or damaged entry can leave a
// message in *error although another image is then returned.
std::optional<IcoImage> ReadIcoImage(const QByteArray& data, QString* error) {
    QString ignored;
    if (error == nullptr) error = &ignored;
    if (data.size() < 6 || Get16(data, 0) != 0 || Get16(data, 2) != 1 || Get16(data, 4) == 0) {
        *error = Tr("The file is not an icon file.");
        return std::nullopt;
    }
    const int count = int(Get16(data, 4));
    if (count > kMostIcoImages) {
        *error = Tr("The icon file lists %1 images; an icon file holds at most %2.")
                     .arg(count)
                     .arg(kMostIcoImages);
        return std::nullopt;
    }
    if (6 + qsizetype(count) * 16 > data.size()) {
        *error = Tr("The icon file is shorter than its directory says.");
        return std::nullopt;
    }
    // Every image is first described from its header alone; only the one the editor
    // takes is decoded (and the next best when that one turns out damaged).
    std::vector<ImageEntry> entries;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + qsizetype(i) * 16;
        const uint32_t size = Get32(data, at + 8);
        const uint32_t offset = Get32(data, at + 12);
        // Written as a subtraction because offset + size can wrap: 22 + 0xFFFFFFFF is 21 in 32
        // bits and would pass. The first test keeps the subtraction from going below zero.
        if (offset > uint32_t(data.size()) || size > uint32_t(data.size()) - offset) {
            *error = Tr("An image of the icon file lies outside the file.");
            // A bad entry costs only itself; the others are still considered.
            continue;
        }
        if (std::optional<ImageEntry> entry = DescribeImage(data, offset, size, error))
            entries.push_back(*entry);
    }
    // Images of 32 x 32 come first, deepest first, then the rest by area. Entries of 32 x 32 with
    // 4 bits, 256 x 256, and 32 x 32 with 32 bits are tried in the order third, first, second. The
    // stable sort leaves equals in directory order.
    std::stable_sort(entries.begin(), entries.end(), [](const ImageEntry& a, const ImageEntry& b) {
        const bool aFits = a.width == kIconSize && a.height == kIconSize;
        const bool bFits = b.width == kIconSize && b.height == kIconSize;
        if (aFits != bFits) return aFits;
        if (aFits) return a.bits > b.bits;
        return qint64(a.width) * a.height > qint64(b.width) * b.height;
    });
    for (const ImageEntry& entry : entries) {
        const QByteArray bytes = data.mid(entry.offset, entry.size);
        std::optional<IcoImage> image = entry.png ? ReadPng(bytes, error) : ReadDib(bytes, error);
        if (image) return image;
    }
    // A message from an earlier failure is kept, as it says more than this one.
    if (error->isEmpty()) *error = Tr("The icon file holds no image.");
    return std::nullopt;
}

QImage ShownOn(const IcoImage& image, QColor background) {
    // The alpha byte is removed so that the exclusive or below touches the colour alone.
    const QRgb back = background.rgb() & RGB_MASK;
    QImage shown(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const QRgb colour = image.colour.pixel(x, y);
            QRgb result;
            if (image.alpha) {
                const int a = qAlpha(colour);
                auto blend = [a](int over, int under) {
                    // Adding 127 rounds to the nearest value: with a = 128, 0 over 192 gives
                    // (24384 + 127) / 255 = 96, where plain division would give 95.
                    return (over * a + under * (255 - a) + 127) / 255;
                };
                result = qRgb(blend(qRed(colour), qRed(back)), blend(qGreen(colour), qGreen(back)),
                              blend(qBlue(colour), qBlue(back)));
            } else if (image.mask.pixelIndex(x, y) != 0) {
                // White over the background 0x008080 gives 0xFF7F7F, its inverse.
                result = 0xFF000000 | (back ^ (colour & RGB_MASK));
            } else {
                result = colour | 0xFF000000;
            }
            shown.setPixel(x, y, result);
        }
    }
    // Fast scaling picks existing pixels and mixes no new colours. ScanPicture finds transparent
    // pixels by exact equality, so blended edges would no longer match the transparent colour.
    if (shown.width() != kIconSize || shown.height() != kIconSize)
        shown = shown.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return shown;
}
