// SPDX-License-Identifier: MIT
// libFuzzer target ico: any bytes as an .ico file opened in the icon editor give the one
// image the editor takes, of a size an icon can have, or a message, never a fault.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "iconeditor/ico_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so that a read past its end is a heap overflow.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<IcoImage> image = ReadIcoImage(bytes, &error);
    if (!image) {
        if (error.isEmpty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (image->width < 1 || image->width > 256 || image->height < 1 || image->height > 256 ||
        image->colour.size() != QSize(image->width, image->height) ||
        image->mask.size() != image->colour.size())
        std::abort();
    const QImage shown = ShownOn(*image, QColor(0, 128, 128));
    if (shown.size() != QSize(32, 32)) std::abort();
    return 0;
}
