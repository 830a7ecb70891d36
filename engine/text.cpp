// Text conversions: UTF-8 with a Windows-1252 fallback, ASCII case folding, integers.
#include "engine/text.h"

#include <QList>
#include <QString>

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps a byte to its code point: 0x80 becomes U+20AC through the table, while 0xE9 lies outside it
// and stays U+00E9. Every byte value has a result, so callers can use this as a fallback that
// cannot fail.
char32_t Cp1252(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : char32_t(b);
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& out) {
    // The caller must ensure i < s.size(). out is written only when a sequence is accepted.
    unsigned char b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    size_t len;
    char32_t cp;
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would pass U+10FFFF, so none
    // of them counts as a lead byte. A stray continuation byte (0x80 to 0xBF) is refused by the
    // last branch too.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Well-formed bits can still be invalid: E0 80 80 passes the loop with cp 0, but three bytes
    // must encode at least 0x800. Two-byte forms need no such check, as the lowest lead byte,
    // 0xC2, already gives 0x80.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    out = cp;
    return len;
}

}  // namespace

// The fallback works byte by byte, so valid sequences around a bad byte still decode: "caf"
// followed by a lone 0xE9 gives U+00E9 as the last character. Only one byte is consumed then, and
// decoding resumes at the next.
Text FromUtf8(std::string_view utf8) {
    Text out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            out.push_back(Cp1252(static_cast<unsigned char>(utf8[i])));
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

std::string ToUtf8(TextView text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Surrogates have no UTF-8 form, so U+FFFD takes their place; it also needs three
            // bytes, which lets it use the same branch.
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c <= 0x10FFFF) {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

// Unlike FromUtf8, this decides for the whole input: a single invalid sequence sends every byte
// through Windows-1252. In such a file the pair C3 A9 becomes two characters, not one. A leading
// byte order mark is dropped before the test.
Text DecodeFileText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    bool valid = true;
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0) {
            valid = false;
            break;
        }
        i += len;
    }
    if (valid) return FromUtf8(bytes);
    Text out;
    out.reserve(bytes.size());
    for (char b : bytes) out.push_back(Cp1252(static_cast<unsigned char>(b)));
    return out;
}

std::vector<Text> SplitLines(TextView text) {
    std::vector<Text> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'\r' && text[i] != U'\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one break; without this skip it would yield an extra empty line. "a\r\n\r\nb"
        // gives "a", "" and "b".
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        start = i + 1;
    }
    // Text that ends in a line break gets no empty last line, and empty text gives no lines.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

Text FromQString(const QString& s) {
    QList<uint> ucs4 = s.toUcs4();
    return Text(ucs4.begin(), ucs4.end());
}

QString ToQString(TextView text) {
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

Text Ascii(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }

void UpperAsciiInPlace(Text& text) {
    for (char32_t& c : text) c = UpperAscii(c);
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

// The result is a view into the caller's text, which must outlive it. Text made up only of
// characters up to 32 gives an empty view.
TextView TrimControl(TextView text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] <= 32) ++begin;
    while (end > begin && text[end - 1] <= 32) --end;
    return text.substr(begin, end - begin);
}

// Empty text counts as 0, but text of spaces alone is kNonNumeric. Leading spaces are allowed;
// trailing ones are not.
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
        // Short texts that are not all digits, such as "-5" or "$1F", fall through to the full
        // parse.
        if (i == text.size()) return value;
    }
    size_t i = 0;
    while (i < text.size() && text[i] == U' ') ++i;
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
            // Leading zeros count towards the eight digits. Testing before the shift keeps bits
            // from being lost; "$FFFFFFFF" fills all 32 and comes back as -1.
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
        // Checking after each digit keeps long input from overflowing the 64-bit value. 2147483648
        // itself must pass here because it is valid after a minus sign; the range check below
        // refuses it when positive.
        if (value > 2147483648LL) return kNonNumeric;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return kNonNumeric;
    return static_cast<int32_t>(value);
}

void AppendInteger(Text& out, int64_t value) {
    char32_t buf[24];
    char32_t* end = buf + 24;
    char32_t* p = end;
    // Negating as unsigned is defined even for the lowest int64_t, whose magnitude does not fit
    // the signed type. Its 19 digits and sign also fit the buffer, which is filled from the end
    // backwards.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    do {
        *--p = U'0' + char32_t(magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = U'-';
    AppendChars(out, p, size_t(end - p));
}

Text IntegerText(int64_t value) {
    Text out;
    AppendInteger(out, value);
    return out;
}

// Positions count from 1, so 0 is free to mean "not found". An empty needle also gives 0, where
// find alone would have matched at the start.
int FindFirst(TextView haystack, TextView needle) {
    if (needle.empty()) return 0;
    size_t at = haystack.find(needle);
    return at == TextView::npos ? 0 : int(at) + 1;
}
