// SPDX-License-Identifier: MIT
// BMP files for import: the length check of uncompressed pixel data and a decoder of the
// run-length compressed kinds.
#include "iconeditor/bitmap_file.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("BitmapFile", text);
}

uint32_t Get16(const QByteArray& in, qsizetype at) {
    return uint8_t(in[at]) | (uint32_t(uint8_t(in[at + 1])) << 8);
}

uint32_t Get32(const QByteArray& in, qsizetype at) {
    return Get16(in, at) | (Get16(in, at + 2) << 16);
}

constexpr qsizetype kFileHeader = 14;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// A run-length compressed bitmap is decoded into memory of its own; bounded so that a
// header of a few bytes cannot ask for gigabytes.
constexpr qint64 kLargestDecodedPixels = 64LL * 1024 * 1024;

// What the header of a BMP file says.
struct BitmapHeader {
    qsizetype pixelsAt = 0;  // where the pixel data begins
    qsizetype headerSize = 0;
    qint64 width = 0;
    qint64 height = 0;  // negative for rows stored top row first
    int bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t coloursUsed = 0;
};

std::optional<BitmapHeader> ReadHeader(const QByteArray& bytes) {
    if (bytes.size() < kFileHeader + 12) return std::nullopt;
    BitmapHeader header;
    header.pixelsAt = Get32(bytes, 10);
    header.headerSize = Get32(bytes, kFileHeader);
    if (header.headerSize == 12) {
        header.width = Get16(bytes, 18);
        header.height = Get16(bytes, 20);
        header.bitCount = int(Get16(bytes, 24));
    } else if (header.headerSize >= 40 && kFileHeader + header.headerSize <= bytes.size()) {
        header.width = int32_t(Get32(bytes, 18));
        header.height = int32_t(Get32(bytes, 22));
        header.bitCount = int(Get16(bytes, 28));
        header.compression = Get32(bytes, 30);
        header.coloursUsed = Get32(bytes, 46);
    } else {
        return std::nullopt;
    }
    if (header.width <= 0 || header.height == 0 ||
        header.pixelsAt < kFileHeader + header.headerSize || header.pixelsAt > bytes.size())
        return std::nullopt;
    return header;
}

// Decodes the run-length compressed pixels (8 or 4 bits per pixel) into an 8-bit image,
// bottom row first as the stream gives them. Pixels the stream does not reach are 0.
std::optional<QImage> DecodeRunLength(const QByteArray& bytes, const BitmapHeader& header) {
    const int bits = header.compression == kRle8 ? 8 : 4;
    if (header.bitCount != bits || header.height < 0 ||
        header.width * header.height > kLargestDecodedPixels)
        return std::nullopt;
    const int width = int(header.width);
    const int height = int(header.height);
    const qsizetype paletteAt = kFileHeader + header.headerSize;
    qsizetype colours = header.coloursUsed != 0 && header.coloursUsed <= (1u << bits)
                            ? qsizetype(header.coloursUsed)
                            : qsizetype(1) << bits;
    if (paletteAt + colours * 4 > header.pixelsAt) return std::nullopt;

    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull()) return std::nullopt;
    image.fill(0);
    // Indexes beyond the file's palette show black, as Qt's own reader shows them.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (qsizetype i = 0; i < colours; ++i) {
        const qsizetype at = paletteAt + i * 4;
        table[i] = qRgb(uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at]));
    }
    image.setColorTable(table);

    int x = 0, y = 0;  // y counts rows from the bottom
    auto put = [&](int index) {
        if (x < width && y < height) image.scanLine(height - 1 - y)[x] = uchar(index);
        ++x;
    };
    qsizetype at = header.pixelsAt;
    const qsizetype end = bytes.size();
    while (at + 2 <= end) {
        const int count = uint8_t(bytes[at]);
        const int value = uint8_t(bytes[at + 1]);
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return image;
        } else if (value == 2) {  // move right and up
            if (at + 2 > end) break;
            x += uint8_t(bytes[at]);
            y += uint8_t(bytes[at + 1]);
            at += 2;
        } else {  // value pixels given one by one, padded to a whole 16-bit word
            const qsizetype length = bits == 8 ? value : (value + 1) / 2;
            if (at + length > end) break;
            for (int i = 0; i < value; ++i) {
                const int byte = uint8_t(bytes[at + (bits == 8 ? i : i / 2)]);
                put(bits == 8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F));
            }
            at += length + (length % 2);
        }
    }
    return std::nullopt;  // the stream ends before its end mark
}

}  // namespace

bool IsBitmapFile(const QByteArray& bytes) {
    return bytes.startsWith("BM");
}

std::optional<QImage> ReadBitmapFile(const QByteArray& bytes, QString* error) {
    QString ignored;
    if (error == nullptr) error = &ignored;
    const std::optional<BitmapHeader> header = ReadHeader(bytes);
    if (!header) {
        *error = Tr("The bitmap's header is damaged.");
        return std::nullopt;
    }
    if (header->compression == kRle8 || header->compression == kRle4) {
        std::optional<QImage> image = DecodeRunLength(bytes, *header);
        if (!image) *error = Tr("The bitmap's compressed pixels are damaged or cut short.");
        return image;
    }
    if (header->compression == kRgb || header->compression == kBitFields ||
        header->compression == kAlphaBitFields) {
        const qint64 stride = (header->width * header->bitCount + 31) / 32 * 4;
        const qint64 rows = std::llabs(header->height);
        if (header->bitCount <= 0 || stride > bytes.size() || rows > bytes.size() ||
            header->pixelsAt + stride * rows > bytes.size()) {
            *error = Tr("The bitmap is shorter than its header says.");
            return std::nullopt;
        }
    }
    QImage image;
    if (!image.loadFromData(bytes, "BMP") || image.isNull()) {
        *error = Tr("The bitmap's format is not supported.");
        return std::nullopt;
    }
    return image;
}
