// SPDX-License-Identifier: MIT
// Loading pictures and icons from files: BMP, ICO, PNG, JPEG, GIF, SVG and executables.
#pragma once

#include <QIcon>
#include <QImage>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

class QLabel;
class ScriptEngine;

// Every image of an .ico file, in file order; images stored as PNG are decoded as PNG.
// Entries that point outside the bytes are skipped.
std::vector<QImage> DecodeIconImages(std::string_view ico);

// The picture in the file at path (a file-system path), by the file's extension: .bmp and
// .dib bitmaps, .ico icons (the 32 x 32 image when there is one, else the first), .png,
// .jpg/.jpeg/.jpe/.jfif, .gif (its first frame), .svg/.svgz drawings (at their own size,
// or at size when one is given) and .exe files (their first icon). Any other extension,
// and a file that cannot be read or decoded, gives nothing.
std::optional<QImage> LoadPictureFile(const std::string& path, QSize size = QSize());

// The icon in the file at path: an .exe file's first icon; any other file is read as an
// icon file (every image of it) or, failing that, as any picture the program reads.
std::optional<QIcon> LoadIconFile(const std::string& path);

// True when the extension of a file name is name, without regard to ASCII case.
bool HasExtension(TextView fileName, std::string_view extension);
