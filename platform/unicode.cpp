// SPDX-License-Identifier: MIT
// UTF-8 sequences and the Windows-1252 code page.
#include "platform/unicode.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// memcpy allows any alignment of bytes. The byte order of the result does not matter to
// IsValidUtf8, whose mask tests the top bit of each byte alike.
uint64_t Word(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Indexed by byte minus 0x80 and used in both directions, so the order of the entries is the code
// page itself.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// i must lie inside s, since s[i] is read unchecked. out is set only on success. The bytes E2 82
// AC give 0x2, then 0x82, then 0x20AC.
size_t DecodeUtf8Sequence(std::string_view s, size_t i, char32_t& out) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    size_t length;
    char32_t cp;
    // C0 and C1 could only start overlong forms, so they are no lead bytes and the two-byte case
    // needs no range test later.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes would be read.
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The lead byte alone does not settle these: E0 80 80 has a valid shape but gives 0, and F4 90
    // 80 80 gives 0x110000.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    out = cp;
    return length;
}

bool IsValidUtf8(std::string_view s) {
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        // Runs of ASCII, most of any script, are passed over eight bytes at a time.
        while (i + 8 <= s.size() && (Word(s.data() + i) & 0x8080808080808080ULL) == 0)
            i += 8;
        // The run of ASCII may end exactly at the end of the text, where the decoder must not be
        // called.
        if (i >= s.size()) break;
        const size_t length = DecodeUtf8Sequence(s, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC is split into 0x2, 0x02 and 0x2C, which gives the bytes E2 82 AC.
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

char32_t Windows1252Char(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kWindows1252High[b - 0x80] : char32_t(b);
}

std::optional<unsigned char> Windows1252Byte(char32_t c) {
    // These characters have their own number as their byte. U+0080 to U+009F must go through the
    // table: U+0081 is found there, but U+0085 is not, as byte 0x85 stands for U+2026.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (unsigned k = 0; k < 32; ++k)
        if (kWindows1252High[k] == c) return static_cast<unsigned char>(0x80 + k);
    return std::nullopt;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes)
        AppendUtf8(out, Windows1252Char(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace platform
