// SPDX-License-Identifier: MIT
// The float rule, the general number format and FORMAT's fixed-point format.
#include "functions/number_format.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Turns text into doubles and doubles into text. The parser accepts only a point as decimal mark,
// whereas both formatters build their digits with a point and swap in the system's separator as
// the last step.
bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

void ReplacePoint(std::string& s) {
    const char32_t sep = DecimalSeparator();
    if (sep == U'.') return;
    size_t at = s.find('.');
    if (at == std::string::npos) return;
    s.replace(at, 1, ToUtf8(TextView(&sep, 1)));
}

}  // namespace

// Read from the system once, on the first call, and kept for the process; a later change of locale
// is not seen.
char32_t DecimalSeparator() {
    static const char32_t separator = [] {
        QString point = QLocale::system().decimalPoint();
        return point.isEmpty() ? U'.' : char32_t(point.at(0).unicode());
    }();
    return separator;
}

// The whole text must match: leading spaces are skipped, but a trailing one gives nullopt, as do
// empty text, a lone sign and a final point ("5.").
std::optional<double> ParseFloatRule(TextView text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == U' ')
        ++i;
    std::string normal;
    if (i < n && (text[i] == U'+' || text[i] == U'-')) {
        // A plus is dropped because from_chars rejects a leading one; in the exponent it accepts
        // it.
        if (text[i] == U'-') normal.push_back('-');
        ++i;
    }
    if (i >= n) return std::nullopt;
    std::string mantissa;
    while (i < n && IsDigit(text[i]))
        mantissa.push_back(char(text[i++]));
    if (i < n && text[i] == U'.') {
        ++i;
        if (i >= n) return std::nullopt;
        mantissa.push_back('.');
        while (i < n && IsDigit(text[i]))
            mantissa.push_back(char(text[i++]));
    }
    std::string exponent;
    if (i < n && (text[i] == U'E' || text[i] == U'e')) {
        ++i;
        if (i < n && (text[i] == U'+' || text[i] == U'-')) exponent.push_back(char(text[i++]));
        size_t digitsAt = i;
        while (i < n && IsDigit(text[i]))
            exponent.push_back(char(text[i++]));
        if (i == digitsAt) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    // Reached by "E5" or ".E5", which have no mantissa digits and count as zero.
    if (mantissa.empty() || mantissa == ".") return normal == "-" ? -0.0 : 0.0;
    if (mantissa[0] == '.') mantissa.insert(0, "0");
    if (mantissa.back() == '.') mantissa.push_back('0');
    normal += mantissa;
    if (!exponent.empty()) normal += "e" + exponent;
    double value = 0;
    auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // "1E999" thus yields infinity, so a result need not be finite.
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it does not fit: decide by magnitude.
        value = std::strtod(normal.c_str(), nullptr);
    }
    (void)end;
    return value;
}

Text GeneralFormat(double value) {
    // Also catches negative zero, which prints without a sign.
    if (value == 0) return U"0";
    char buf[64];
    // Gives 15 significant digits, so 0.1 + 0.2 prints as 0.3. The exponent is read after this
    // rounding, which may have raised it.
    auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    // buf is [-]d.dddddddddddddde[+-]XX
    std::string s(buf, written.ptr);
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t e = s.find('e');
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    int exponent = std::atoi(s.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // E counts the digits before the point: 1E14 has 15 and is written out, 1E15 has 16 and stays
    // scientific. At the small end 0.0001 (E = -3) is written out and 0.00001 becomes 1E-5.
    const int E = exponent + 1;
    std::string out = negative ? "-" : "";
    if (E > 15 || E < -3) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E";
        if (exponent < 0) out += "-";
        out += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        std::string whole = digits.substr(0, std::min<size_t>(digits.size(), size_t(exponent) + 1));
        // Restores stripped zeros: 1200 arrives as "12" with exponent 3.
        while (int(whole.size()) < exponent + 1)
            whole += '0';
        out += whole;
        if (digits.size() > size_t(exponent) + 1) out += "." + digits.substr(size_t(exponent) + 1);
    } else {
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    ReplacePoint(out);
    return Ascii(out);
}

std::optional<Text> FixedFormat(double value, TextView layout) {
    size_t i = 0;
    while (i < layout.size() && IsDigit(layout[i]))
        ++i;
    int decimals = 2;
    if (i < layout.size() && layout[i] == U'.') {
        ++i;
        size_t digitsAt = i;
        int given = 0;
        while (i < layout.size() && IsDigit(layout[i])) {
            // The cap keeps a long run of digits from overflowing int.
            given = std::min(given * 10 + int(layout[i] - U'0'), 1000);
            ++i;
        }
        // "8." and "8.19" both keep two decimals.
        if (i > digitsAt && given <= 18) decimals = given;
    }
    if (i != layout.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    char buf[512];
    const bool scientific = std::fabs(value) >= 1e18;
    auto written = std::to_chars(
        buf, buf + sizeof buf, value,
        scientific ? std::chars_format::scientific : std::chars_format::fixed, decimals);
    std::string out(buf, written.ptr);
    if (scientific)
        for (char& ch : out)
            if (ch == 'e') ch = 'E';
    ReplacePoint(out);
    return Ascii(out);
}
