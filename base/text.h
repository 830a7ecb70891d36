// SPDX-License-Identifier: MIT
// The language's text type and the small conversions every layer above the platform shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QString;

// Every value of the language is text. A character is one Unicode code point, so
// positions and lengths that scripts see count code points; most script text is ASCII.
using Text = std::u32string;
using TextView = std::u32string_view;

// The non-numeric marker that ToInteger gives for text that is not an integer.
inline constexpr int32_t kNonNumeric = -32767;

// Text from UTF-8. Invalid sequences are read as Windows-1252, byte by byte, so older
// files still load.
Text FromUtf8(std::string_view utf8);
// FromUtf8, appended to out.
void AppendFromUtf8(Text& out, std::string_view utf8);
std::string ToUtf8(TextView text);
Text FromQString(const QString& s);

// Text of a whole file: UTF-8 (a leading byte-order mark dropped) when the bytes are
// valid UTF-8, otherwise Windows-1252 throughout.
Text DecodeFileText(std::string_view bytes);

// Splits text into lines at CR LF, LF or a lone CR; a final line break ends the last
// line rather than starting an empty one.
std::vector<Text> SplitLines(TextView text);
QString ToQString(TextView text);

// Text from a plain ASCII literal.
Text Ascii(std::string_view ascii);

// Only the letters a to z are case-folded, as the language has always done.
inline char32_t UpperAscii(char32_t c) {
    return (c >= U'a' && c <= U'z') ? c - 32 : c;
}
void UpperAsciiInPlace(Text& text);
Text UpperAsciiCopy(TextView text);
bool EqualsIgnoringAsciiCase(TextView a, TextView b);

// Appends n characters.
inline void AppendChars(Text& out, const char32_t* chars, size_t n) {
    if (n == 1)
        out.push_back(*chars);
    else
        out.append(chars, n);
}
inline void AppendText(Text& out, TextView text) {
    AppendChars(out, text.data(), text.size());
}

// Removes leading and trailing characters whose code is 32 or less.
TextView TrimControl(TextView text);

// The integer rule: optional leading blanks, then an optional sign and decimal digits
// within the signed 32-bit range, or "$" and one to eight hexadecimal digits taken as a
// 32-bit pattern; nothing may follow. Empty text is 0, anything else kNonNumeric.
int32_t ToInteger(TextView text);

// Decimal text of a signed integer.
Text IntegerText(int64_t value);
void AppendInteger(Text& out, int64_t value);

// Position (1-based) of the first occurrence of needle in haystack, 0 when absent or
// when needle is empty.
int FindFirst(TextView haystack, TextView needle);
