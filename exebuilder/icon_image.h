// SPDX-License-Identifier: MIT
// The icon image of a built program: the icon signature, the search for the image after
// the search start, and reading an icon file. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The icon image: a 40-byte BITMAPINFOHEADER (32 x 64, 1 plane, 4 bits per pixel), a
// 16-entry palette, a 512-byte colour bitmap and a 128-byte mask.
inline constexpr size_t kIconImageSize = 744;
// An acceptable icon file: a 6-byte icon directory, one 16-byte entry, one image.
inline constexpr size_t kIconFileSize = 766;
inline constexpr size_t kIconFileImageOffset = 22;
inline constexpr size_t kIconSignatureSize = 64;

// Where the builder starts looking for the icon image to replace.
inline constexpr uint64_t kRuntimeIconSearchStart = 278528;
inline constexpr uint64_t kStubIconSearchStart = 2048;

using IconImage = std::array<unsigned char, kIconImageSize>;

// The 64 bytes that begin every 32 x 32, 16-colour icon image with the standard palette:
// the header (size 40, width 32, height 64, 1 plane, 4 bits, no compression, image size
// 640, zero resolutions and colour counts) and the first six palette entries. gvrun links
// this unit, and a builder replaces the first copy of these bytes it finds in gvrun, so
// the program holds them only masked and builds them when asked: the one copy in its file
// is its icon image.
std::array<unsigned char, kIconSignatureSize> IconSignature();

// The offset of the first icon image at an even offset start + 2, start + 4, ... of the
// file: the first place whose 64 bytes equal kIconSignature. Nothing when the file ends
// before one is found (or cannot be read).
std::optional<uint64_t> FindIconImage(int fd, uint64_t start);
// The same in the bytes of a file held in memory.
std::optional<uint64_t> FindIconImage(std::string_view file, uint64_t start);

// The offset of the first 32 x 32, 4-bit image header (its first 16 bytes) at an even
// offset after start and before end, whatever its palette: how a program finds the icon a
// builder wrote over the signature. Nothing when there is none.
std::optional<uint64_t> FindIconHeader(int fd, uint64_t start, uint64_t end);

// The image of an acceptable icon file (exactly kIconFileSize bytes: bytes 22 to 765).
// Nothing for a file of any other length or one that cannot be read; only the length is
// tested, as the icon editor and the dialog do.
std::optional<IconImage> ReadIconFileImage(const std::string& path);

// True when the file exists and is exactly kIconFileSize bytes long.
bool IsAcceptableIconFile(const std::string& path);
