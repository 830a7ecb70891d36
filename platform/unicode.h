// SPDX-License-Identifier: MIT
// UTF-8 and Windows-1252 at the byte level, shared by every reader and writer of text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Decodes the UTF-8 sequence at s[i] into out and gives its length, or 0 when the bytes
// there are no valid sequence (overlong forms, surrogates and values above U+10FFFF are
// invalid).
size_t DecodeUtf8Sequence(std::string_view s, size_t i, char32_t& out);

bool IsValidUtf8(std::string_view s);

// Appends c as UTF-8; a surrogate or a value above U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// The character of a Windows-1252 byte: 0x80..0x9F from the code page's table (the five
// bytes it leaves undefined keep their C1 control value, so every byte round-trips), the
// rest Latin-1.
char32_t Windows1252Char(unsigned char b);

// The Windows-1252 byte of a character; nothing when the code page has none for it.
std::optional<unsigned char> Windows1252Byte(char32_t c);

std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace platform
