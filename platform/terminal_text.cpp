// SPDX-License-Identifier: MIT
// Control characters in terminal output written out as escapes.
#include "platform/terminal_text.h"

#include "platform/unicode.h"

namespace platform {

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    // The highest digit comes first: 0x9B with 4 digits is shifted by 12, 8, 4 and 0 and gives
    // "009b".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0xF]);
}

}  // namespace

std::string EscapeForTerminal(std::string_view utf8, bool keepLineBreaks) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            // Only the line feed can be spared; tabs and carriage returns are escaped even with
            // keepLineBreaks.
            if ((byte < 0x20 && !(keepLineBreaks && byte == '\n')) || byte == 0x7F)
                AppendHex(out, "\\x", byte, 2);
            else
                out.push_back(char(byte));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t length = DecodeUtf8Sequence(utf8, i, cp);
        if (length == 0) {
            AppendHex(out, "\\x", byte, 2);  // a stray byte: 0x9B alone is a C1 CSI to some
            // Just one byte is passed over, so decoding starts afresh at the next: E2 41 gives
            // "\xe2A".
            ++i;
            continue;
        }
        if (cp >= 0x80 && cp <= 0x9F)
            AppendHex(out, "\\u", unsigned(cp), 4);
        else
            out.append(utf8.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace platform
