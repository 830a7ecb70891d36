// SPDX-License-Identifier: MIT
// Reading the picture files the icon editor imports, refusing bitmaps that are cut short.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The largest picture file the editor reads; anything longer is refused unread.
inline constexpr qint64 kLargestPictureFile = 256 * 1024 * 1024;

// True when bytes begin like a BMP file ("BM").
bool IsBitmapFile(const QByteArray& bytes);

// The picture of a BMP file, or nothing (and a message in *error) when the file does not
// hold every pixel its header describes. Qt's own reader takes a file cut short for a
// whole one and leaves the missing rows as memory that was never written, so the length
// of uncompressed pixel data is checked before Qt reads it, and run-length compressed
// bitmaps are decoded here: their stream must reach its end mark inside the file, and
// pixels the stream skips (with its line-end and move codes) take colour 0.
std::optional<QImage> ReadBitmapFile(const QByteArray& bytes, QString* error);
