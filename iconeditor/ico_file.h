// SPDX-License-Identifier: MIT
// Writing the editor's 766-byte .ico files and reading the images of .ico files.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

#include "iconeditor/icon_bits.h"

// The length of every file WriteIcoFile makes: a 6-byte directory, one 16-byte entry and
// one 744-byte image (40-byte header, 64-byte palette, 512 colour bytes, 128 mask bytes).
inline constexpr int kIcoFileSize = 766;

// The file for buffers scanned bottom row first (RowOrder::BottomUp): directory (0, 1, 1),
// the entry (32, 32, 16 colours, 744 bytes at offset 22), the bitmap information header
// (40, 32, 64, 1 plane, 4 bits, no compression, image size 640), the standard palette
// as blue, green, red, 0, then the colour bits and the mask.
QByteArray WriteIcoFile(const IconBits& bitsBottomUp);

// The limits of what an icon file can hold: images of at most 256 x 256 pixels, and (as
// our own bound, far above any real icon's dozen or so) at most 256 of them.
inline constexpr int kLargestIcoSide = 256;
inline constexpr int kMostIcoImages = 256;

// One image of an .ico file as it describes itself: its colours (with their alpha for
// images that have an alpha channel) and its AND mask (1 = the screen shows through).
struct IcoImage {
    int width = 0;
    int height = 0;
    QImage colour;  // Format_ARGB32
    QImage mask;    // Format_Indexed8 holding 0 or 1 per pixel
    bool alpha = false;
};

// The image of an .ico file that the editor takes: the 32 x 32 one with the most bits per
// pixel, otherwise the largest. Images may be device-independent bitmaps of 1, 4, 8, 24
// or 32 bits per pixel or PNG data. Every size and offset is checked against the data;
// a damaged or foreign file gives no image and a message in *error. The choice is made
// from the images' headers, and only the chosen image is decoded; a file that lists more
// than kMostIcoImages images is refused, and so is every image beyond kLargestIcoSide.
std::optional<IcoImage> ReadIcoImage(const QByteArray& data, QString* error);

// The image as a screen shows it on the background colour: an image with alpha is
// blended over it; otherwise a pixel whose mask bit is 0 shows its colour and one whose
// mask bit is 1 shows the background combined by exclusive or with its colour (so
// colour 0 there is the background itself). The result is RGB32, scaled to 32 x 32 with
// whole pixels when the image has another size.
QImage ShownOn(const IcoImage& image, QColor background);
