// SPDX-License-Identifier: MIT
// Picture and icon files for BITMAP and TASKICON elements.
#include "dialogs/load_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cstdint>
#include <cstdlib>

#include "dialogs/pe_icons.h"
#include "platform/text_file.h"

namespace {

// Turns the bytes of picture, icon and executable files into Qt images. For a picture the
// extension picks the decoder: an executable is first reduced to the icon file taken out of it, an
// icon file is split into its images, a drawing is rendered, and the other formats go to
// QImageReader by name. LoadPictureFile settles on one image, while LoadIconFile collects all that
// decode and turns to LoadPictureFile when the bytes are no icon file. Failure is passed up as a
// null image, an empty list or an empty optional.
constexpr size_t kIconHeader = 6;
constexpr size_t kIconEntry = 16;
constexpr int kIconSize = 32;

// Low byte first, whatever the byte order of the machine: 0x20 0x01 gives 0x0120, which is 288.
// The uint8_t casts stop bytes above 127 from being sign-extended, and the caller must make sure
// that at + 1 lies inside the bytes.
uint32_t U16(std::string_view b, size_t at) {
    return uint8_t(b[at]) | (uint32_t(uint8_t(b[at + 1])) << 8);
}
uint32_t U32(std::string_view b, size_t at) {
    return U16(b, at) | (U16(b, at + 2) << 16);
}

// One image of an icon file: PNG data as it is, anything else as a one-image icon file.
QImage DecodeIconImage(std::string_view ico, size_t entry) {
    const size_t size = U32(ico, entry + 8);
    const size_t offset = U32(ico, entry + 12);
    // The offset is tested first so that the subtraction cannot wrap below zero; adding offset and
    // size instead could overflow where size_t has 32 bits.
    if (offset > ico.size() || size > ico.size() - offset || size < 8) return QImage();
    const std::string_view data = ico.substr(offset, size);
    static constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
    if (data.substr(0, 8) == kPngSignature)
        return QImage::fromData(reinterpret_cast<const uchar*>(data.data()), int(data.size()),
                                "PNG");
    QByteArray single;
    single.append(ico.data(), 4);  // reserved, type
    // The new file holds one image. Its length is passed explicitly because the count contains a
    // zero byte, which would end a C string.
    single.append("\x01\x00", 2);
    // The first 12 bytes of the entry, up to and including the data size, stay valid; only the
    // offset in the last four changes, to 6 + 16 = 22, right behind the single entry.
    single.append(ico.data() + entry, 12);
    const uint32_t newOffset = kIconHeader + kIconEntry;
    for (int i = 0; i < 4; ++i)
        single.append(char((newOffset >> (8 * i)) & 0xFF));
    single.append(data.data(), qsizetype(data.size()));
    QBuffer buffer(&single);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    return reader.read();
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::string reason;
    return platform::ReadWholeFile(path, &reason);
}

// Picks the image nearest to 32 x 32 by the sum of its width and height differences. 16 x 16 and
// 48 x 48 both score 32, and the strict comparison then keeps the one that comes first in the
// file. An empty list gives a null image.
QImage PreferredIconImage(const std::vector<QImage>& images) {
    const QImage* best = nullptr;
    for (const QImage& image : images) {
        if (best == nullptr) best = &image;
        const int distance =
            std::abs(image.width() - kIconSize) + std::abs(image.height() - kIconSize);
        const int bestDistance =
            std::abs(best->width() - kIconSize) + std::abs(best->height() - kIconSize);
        if (distance < bestDistance) best = &image;
    }
    return best != nullptr ? *best : QImage();
}

std::optional<QImage> DecodeSvg(const std::string& bytes, QSize size) {
    QSvgRenderer renderer(QByteArray::fromStdString(bytes));
    if (!renderer.isValid()) return std::nullopt;
    // Without a usable size the drawing's own is taken, and a drawing that has none either gives
    // nothing.
    if (!size.isValid() || size.isEmpty()) size = renderer.defaultSize();
    if (size.isEmpty()) return std::nullopt;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, which would show wherever the drawing leaves the
    // background open.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

std::optional<QImage> DecodeWith(const std::string& bytes, const char* format) {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

bool HasExtension(TextView fileName, std::string_view extension) {
    const size_t dot = fileName.rfind(U'.');
    const size_t separator = fileName.find_last_of(U"/\\");
    // A dot before the last separator belongs to a directory, so "pics.old/logo" has no extension.
    if (dot == TextView::npos || (separator != TextView::npos && separator > dot)) return false;
    return EqualsIgnoringAsciiCase(fileName.substr(dot + 1), Ascii(extension));
}

std::vector<QImage> DecodeIconImages(std::string_view ico) {
    std::vector<QImage> images;
    if (ico.size() < kIconHeader || U16(ico, 0) != 0 || U16(ico, 2) != 1) return images;
    const size_t count = U16(ico, 4);
    // The whole directory must fit, 6 + 3 * 16 = 54 bytes for three images, since DecodeIconImage
    // reads its entry without checking.
    if (kIconHeader + count * kIconEntry > ico.size()) return images;
    for (size_t i = 0; i < count; ++i) {
        QImage image = DecodeIconImage(ico, kIconHeader + i * kIconEntry);
        // An image that fails to decode is left out, so the list can be shorter than count.
        if (!image.isNull()) images.push_back(std::move(image));
    }
    return images;
}

std::optional<QImage> LoadPictureFile(const std::string& path, QSize size) {
    const Text name = FromUtf8(path);
    const auto is = [&](std::string_view extension) { return HasExtension(name, extension); };
    const bool known = is("bmp") || is("dib") || is("ico") || is("png") || is("jpg") ||
                       is("jpeg") || is("jpe") || is("jfif") || is("gif") || is("svg") ||
                       is("svgz") || is("exe");
    // Tested before the file is read, so an unsupported extension costs no disk access.
    if (!known) return std::nullopt;
    const std::optional<std::string> bytes = ReadFile(path);
    if (!bytes) return std::nullopt;
    if (is("exe")) {
        const std::optional<std::string> ico = FirstIconOfExecutable(*bytes);
        if (!ico) return std::nullopt;
        QImage image = PreferredIconImage(DecodeIconImages(*ico));
        if (image.isNull()) return std::nullopt;
        return image;
    }
    if (is("ico")) {
        QImage image = PreferredIconImage(DecodeIconImages(*bytes));
        if (image.isNull()) return std::nullopt;
        return image;
    }
    if (is("svg") || is("svgz")) return DecodeSvg(*bytes, size);
    // JPEG is what remains of the known extensions at this point; one added to the list above
    // without its own case would be decoded as JPEG.
    const char* format = is("bmp") || is("dib") ? "BMP"
                         : is("png")            ? "PNG"
                         : is("gif")            ? "GIF"
                                                : "JPEG";
    return DecodeWith(*bytes, format);
}

std::optional<QIcon> LoadIconFile(const std::string& path) {
    const std::optional<std::string> bytes = ReadFile(path);
    if (!bytes) return std::nullopt;
    std::vector<QImage> images;
    if (HasExtension(FromUtf8(path), "exe")) {
        // An executable without an icon leaves the list empty, with no second attempt as a
        // picture.
        if (const std::optional<std::string> ico = FirstIconOfExecutable(*bytes))
            images = DecodeIconImages(*ico);
    } else {
        // The content decides here, not the extension: bytes without an icon header give an empty
        // list, which leads to the fallback.
        images = DecodeIconImages(*bytes);
        if (images.empty()) {
            // Icons on Linux are often PNG or SVG files; any picture the program reads will
            // do (.svg drawn at the tray's usual size).
            if (auto picture = LoadPictureFile(path, QSize(64, 64))) images.push_back(*picture);
        }
    }
    if (images.empty()) return std::nullopt;
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
