// SPDX-License-Identifier: MIT
// The icon image of a built program: the signature and the searches for it.
#include "exebuilder/icon_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "exebuilder/script_trailer.h"

namespace {

// The signature, each byte combined with kSignatureMask by exclusive or.
constexpr unsigned char kSignatureMask = 0xA5;
constexpr unsigned char M(unsigned value) {
    return (unsigned char)(value ^ kSignatureMask);
}
// clang-format off
constexpr unsigned char kMaskedSignature[kIconSignatureSize] = {
    M(40), M(0), M(0), M(0), M(32), M(0), M(0), M(0),   // size 40, width 32
    M(64), M(0), M(0), M(0), M(1), M(0), M(4), M(0),    // height 64, 1 plane, 4 bits
    M(0), M(0), M(0), M(0), M(0x80), M(2), M(0), M(0),  // no compression, image size 640
    M(0), M(0), M(0), M(0), M(0), M(0), M(0), M(0),     // resolutions
    M(0), M(0), M(0), M(0), M(0), M(0), M(0), M(0),     // colour counts
    M(0x00), M(0x00), M(0x00), M(0), M(0x00), M(0x00), M(0x80), M(0),  // palette 0, 1
    M(0x00), M(0x80), M(0x00), M(0), M(0x00), M(0x80), M(0x80), M(0),  // palette 2, 3
    M(0x80), M(0x00), M(0x00), M(0), M(0x80), M(0x00), M(0x80), M(0),  // palette 4, 5
};
// clang-format on

}  // namespace

std::array<unsigned char, kIconSignatureSize> IconSignature() {
    // A volatile mask, so that the compiler cannot fold the plain bytes into a constant.
    static volatile unsigned char mask = kSignatureMask;
    std::array<unsigned char, kIconSignatureSize> signature{};
    for (size_t i = 0; i < signature.size(); ++i)
        signature[i] = kMaskedSignature[i] ^ mask;
    return signature;
}

namespace {

constexpr size_t kChunk = 1 << 20;

// Scans the file from start (even offsets after it) to end in chunks that overlap by the
// pattern's length, and gives the first offset where matches(bytes) holds.
template <typename Matches>
std::optional<uint64_t> ScanEven(int fd, uint64_t start, uint64_t end, size_t length,
                                 Matches matches) {
    const int64_t size = FileSizeOf(fd);
    if (size < 0) return std::nullopt;
    if (end > uint64_t(size)) end = uint64_t(size);
    std::vector<unsigned char> buffer(kChunk + length);
    uint64_t at = start + 2;
    while (at + length <= end) {
        const size_t want = size_t(std::min<uint64_t>(buffer.size(), end - at));
        if (!ReadExactlyAt(fd, at, buffer.data(), want)) return std::nullopt;
        size_t i = 0;
        for (; i + length <= want; i += 2)
            if (matches(buffer.data() + i)) return at + i;
        at += i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint64_t> FindIconImage(int fd, uint64_t start) {
    const auto signature = IconSignature();
    return ScanEven(fd, start, UINT64_MAX, kIconSignatureSize, [&](const unsigned char* p) {
        return p[0] == 40 && std::memcmp(p, signature.data(), kIconSignatureSize) == 0;
    });
}

std::optional<uint64_t> FindIconImage(std::string_view file, uint64_t start) {
    const auto signature = IconSignature();
    for (uint64_t at = start + 2; at + kIconSignatureSize <= file.size(); at += 2)
        if (file[at] == 40 &&
            std::memcmp(file.data() + at, signature.data(), kIconSignatureSize) == 0)
            return at;
    return std::nullopt;
}

std::optional<uint64_t> FindIconHeader(int fd, uint64_t start, uint64_t end) {
    if (end < kIconImageSize) return std::nullopt;
    const auto signature = IconSignature();
    return ScanEven(fd, start, end - kIconImageSize + 16, 16, [&](const unsigned char* p) {
        return p[0] == 40 && std::memcmp(p, signature.data(), 16) == 0;
    });
}

std::optional<IconImage> ReadIconFileImage(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<IconImage> image;
    if (FileSizeOf(fd) == int64_t(kIconFileSize)) {
        IconImage bytes{};
        if (ReadExactlyAt(fd, kIconFileImageOffset, bytes.data(), bytes.size())) image = bytes;
    }
    close(fd);
    return image;
}

bool IsAcceptableIconFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size == off_t(kIconFileSize);
}
