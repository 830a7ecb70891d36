// SPDX-License-Identifier: MIT
// The picture of a 32 x 32, 16-colour icon image, for windows and the Create EXE dialog.
#pragma once

#include <QImage>

// The image's pixels with the mask applied (a set mask bit is transparent). The header is
// not consulted: the bytes are read as the 744-byte layout of a 32 x 32, 4-bit image.
QImage IconImagePicture(const unsigned char* image);

// The picture of an icon file's image, or a null image when the file is not an acceptable
// icon file (exactly 766 bytes).
QImage IconFilePicture(const QString& path);
