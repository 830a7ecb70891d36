// SPDX-License-Identifier: MIT
// Text conversions: UTF-8 with a Windows-1252 fallback, ASCII case folding, integers.
#include "base/text.h"

#include <array>

#include <QList>
#include <QString>

#include "platform/unicode.h"

// Converts text between Unicode code points and UTF-8, Windows-1252 and QString, and does
// ASCII-only case folding, trimming, line splitting and the reading and writing of integers. UTF-8
// decoding goes through AppendFromUtf8, which falls back to Windows-1252 for single bytes, while
// DecodeFileText picks one encoding for its whole input. Nothing here keeps changing state, so the
// functions can be called in any order.
Text FromUtf8(std::string_view utf8) {
    Text out;
    out.reserve(utf8.size());
    AppendFromUtf8(out, utf8);
    return out;
}

void AppendFromUtf8(Text& out, std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        size_t len = platform::DecodeUtf8Sequence(utf8, i, cp);
        // A length of 0 marks a byte that starts no valid sequence. Only that byte is taken as
        // Windows-1252, and decoding resumes at the next one, so i moves forward on each pass: 41
        // E9 42 gives A, é, B.
        if (len == 0) {
            out.push_back(platform::Windows1252Char(static_cast<unsigned char>(utf8[i])));
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
}

std::string ToUtf8(TextView text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        platform::AppendUtf8(out, c);
    return out;
}

Text DecodeFileText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // One invalid byte changes how the whole input is read: C3 A9 is é in a valid file, but the
    // two characters Ã and © in a file that is invalid elsewhere.
    const bool valid = platform::IsValidUtf8(bytes);
    if (valid) return FromUtf8(bytes);
    Text out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.push_back(platform::Windows1252Char(static_cast<unsigned char>(b)));
    return out;
}

std::vector<Text> SplitLines(TextView text) {
    std::vector<Text> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'\r' && text[i] != U'\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Skipping the LF of a CR LF keeps the pair from ending two lines: "a", CR, LF, "b" gives
        // a and b with no empty line between them.
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

Text FromQString(const QString& s) {
    // toUcs4 joins a surrogate pair into one code point, so a character that takes two QString
    // units counts once in Text.
    QList<uint> ucs4 = s.toUcs4();
    return Text(ucs4.begin(), ucs4.end());
}

QString ToQString(TextView text) {
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

Text Ascii(std::string_view ascii) {
    return Text(ascii.begin(), ascii.end());
}

void UpperAsciiInPlace(Text& text) {
    for (char32_t& c : text)
        c = UpperAscii(c);
}

Text UpperAsciiCopy(TextView text) {
    Text out(text);
    UpperAsciiInPlace(out);
    return out;
}

bool EqualsIgnoringAsciiCase(TextView a, TextView b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// The result is a view into the caller's characters and is valid only as long as they are. Text
// made up wholly of such characters gives an empty view.
TextView TrimControl(TextView text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] <= 32)
        ++begin;
    while (end > begin && text[end - 1] <= 32)
        --end;
    return text.substr(begin, end - begin);
}

int32_t ToInteger(TextView text) {
    if (text.empty()) return 0;
    // The common case: up to nine plain digits always fit.
    if (text.size() <= 9) {
        int32_t value = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            const char32_t c = text[i];
            if (c < U'0' || c > U'9') break;
            value = value * 10 + int32_t(c - U'0');
        }
        // Any other character stops the loop early, and the text is then read again from its start
        // by the general rule below.
        if (i == text.size()) return value;
    }
    size_t i = 0;
    while (i < text.size() && text[i] == U' ')
        ++i;
    // Blanks alone are not a number, unlike empty text, which has already given 0.
    if (i == text.size()) return kNonNumeric;
    if (text[i] == U'$') {
        ++i;
        size_t digits = 0;
        uint32_t value = 0;
        for (; i < text.size(); ++i, ++digits) {
            char32_t c = text[i];
            uint32_t d;
            if (c >= U'0' && c <= U'9')
                d = c - U'0';
            else if (c >= U'A' && c <= U'F')
                d = c - U'A' + 10;
            else if (c >= U'a' && c <= U'f')
                d = c - U'a' + 10;
            else
                return kNonNumeric;
            // Eight digits fill the 32 bits, so $FFFFFFFF gives -1. A ninth is refused even after
            // leading zeros, before the shift could drop the top digit.
            if (digits == 8) return kNonNumeric;
            value = (value << 4) | d;
        }
        if (digits == 0) return kNonNumeric;
        return static_cast<int32_t>(value);
    }
    bool negative = false;
    if (text[i] == U'+' || text[i] == U'-') {
        negative = text[i] == U'-';
        ++i;
    }
    if (i == text.size()) return kNonNumeric;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < U'0' || c > U'9') return kNonNumeric;
        value = value * 10 + (c - U'0');
        // The bound is one above INT32_MAX so that the digits of -2147483648 pass; without a minus
        // sign the range check below refuses them. Testing after each digit also keeps value from
        // overflowing, however long the text is.
        if (value > 2147483648LL) return kNonNumeric;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return kNonNumeric;
    return static_cast<int32_t>(value);
}

namespace {

// "00" to "99", two characters per number.
constexpr std::array<char32_t, 200> kDigitPairs = [] {
    std::array<char32_t, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[size_t(2 * i)] = char32_t(U'0' + i / 10);
        pairs[size_t(2 * i + 1)] = char32_t(U'0' + i % 10);
    }
    return pairs;
}();

}  // namespace

void AppendInteger(Text& out, int64_t value) {
    char32_t buffer[24];
    char32_t* const end = buffer + 24;
    char32_t* p = end;
    // Subtracting as unsigned also works for the lowest int64_t, whose negation would overflow.
    // The digits are then written backwards from the end of the buffer, which has room for 19
    // digits and a sign.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // Two digits at a time; script integers are 32-bit, whose division is the cheaper one.
    if (magnitude <= UINT32_MAX) {
        uint32_t small = uint32_t(magnitude);
        // For 12345 this writes 45, then 23, and leaves 1 for the single-digit branch below, which
        // also writes the 0 of a zero value.
        while (small >= 100) {
            const uint32_t pair = small % 100;
            small /= 100;
            p -= 2;
            p[0] = kDigitPairs[2 * pair];
            p[1] = kDigitPairs[2 * pair + 1];
        }
        if (small >= 10) {
            p -= 2;
            p[0] = kDigitPairs[2 * small];
            p[1] = kDigitPairs[2 * small + 1];
        } else {
            *--p = U'0' + char32_t(small);
        }
    } else {
        do {
            *--p = U'0' + char32_t(magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    }
    if (value < 0) *--p = U'-';
    out.append(p, size_t(end - p));
}

Text IntegerText(int64_t value) {
    Text out;
    AppendInteger(out, value);
    return out;
}

int FindFirst(TextView haystack, TextView needle) {
    // find reports an empty needle at index 0, which would come out as position 1.
    if (needle.empty()) return 0;
    size_t at = haystack.find(needle);
    return at == TextView::npos ? 0 : int(at) + 1;
}
