// SPDX-License-Identifier: MIT
// Locale date and time formats from the C library, and reading dates and times by them.
#include "platform/locale_dates.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <vector>

namespace platform {

namespace {

// Expands the composite conversions of a strftime format that stand for a date or time.
std::string ExpandComposites(std::string_view format) {
    std::string out;
    // One pass is enough, since what a composite expands to holds no further composite: "%D"
    // becomes "%m/%d/%y". A "%" that ends the format is copied as it stands.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out.push_back(format[i]);
            continue;
        }
        const char c = format[++i];
        if (c == 'D')
            out += "%m/%d/%y";
        else if (c == 'F')
            out += "%Y-%m-%d";
        else if (c == 'T')
            out += "%H:%M:%S";
        else if (c == 'R')
            out += "%H:%M";
        else if (c == 'r')
            out += "%I:%M:%S %p";
        else {
            out.push_back('%');
            // Flags and widths such as %-d or %Ey before the conversion letter.
            while (i < format.size() && !std::isalpha(static_cast<unsigned char>(format[i])))
                out.push_back(format[i++]);
            // The E and O modifiers are dropped, so "%Ey" becomes "%y" and the readers below find
            // the conversion letter itself; a flag, as in "%-d", is kept.
            if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
            if (i < format.size()) out.push_back(format[i]);
        }
    }
    return out;
}

// Fills the order and separator from a date format such as "%d.%m.%Y"; false when the
// format does not name day, month and year.
bool ReadDateOrder(std::string_view dateFormat, LocaleDateFormat& format) {
    const std::string expanded = ExpandComposites(dateFormat);
    std::string fields;  // 'd', 'm', 'y' in order
    char separator = 0;
    for (size_t i = 0; i < expanded.size(); ++i) {
        if (expanded[i] != '%') {
            // The separator is the first character other than a space between the first field and
            // the third. In "%d. %m. %Y" that is ".", and the blank after it does no harm because
            // Number trims its text.
            if (!fields.empty() && fields.size() < 3 && separator == 0 && expanded[i] != ' ')
                separator = expanded[i];
            continue;
        }
        size_t j = i + 1;
        while (j < expanded.size() && !std::isalpha(static_cast<unsigned char>(expanded[j])))
            ++j;
        if (j >= expanded.size()) break;
        const char c = expanded[j];
        i = j;
        char field = 0;
        if (c == 'd' || c == 'e')
            field = 'd';
        else if (c == 'm' || c == 'b' || c == 'B' || c == 'h')
            field = 'm';
        else if (c == 'y' || c == 'Y' || c == 'C')
            field = 'y';
        // A field counts once, at its first place, so a century and a year side by side ("%C%y")
        // still give a single 'y'.
        if (field != 0 && fields.find(field) == std::string::npos) fields.push_back(field);
    }
    // A format whose fields are parted by blanks alone, such as "%d %b %Y", is refused here. Each
    // refusal leaves the caller's format untouched, as it is written to after the fields have
    // matched.
    if (separator == 0) return false;
    if (fields == "mdy")
        format.order = LocaleDateFormat::Order::MonthDayYear;
    else if (fields == "dmy")
        format.order = LocaleDateFormat::Order::DayMonthYear;
    else if (fields == "ymd")
        format.order = LocaleDateFormat::Order::YearMonthDay;
    else
        return false;
    format.dateSeparator = separator;
    return true;
}

// The separator is the character right after the hour: "%H.%M.%S" gives ".", and "%r" gives ":"
// through its expansion. An hour followed directly by another conversion falls back to ":".
char ReadTimeSeparator(std::string_view timeFormat) {
    const std::string expanded = ExpandComposites(timeFormat);
    for (size_t i = 0; i + 2 < expanded.size(); ++i)
        if (expanded[i] == '%' && (expanded[i + 1] == 'H' || expanded[i + 1] == 'I') &&
            expanded[i + 2] != '%')
            return expanded[i + 2];
    return ':';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A run of at most nine decimal digits with optional blanks around it.
std::optional<int> Number(std::string_view s, size_t* digits = nullptr) {
    s = TrimBlanks(s);
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so the sum below can't
    // overflow. A sign is refused like any other non-digit, so results are never negative.
    if (s.empty() || s.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The length counts leading zeros, which lets ParseLocaleDate tell the year "0049" from "49".
    if (digits != nullptr) *digits = s.size();
    return value;
}

// The parts are views into s, whose characters must outlive them. Empty parts are kept: "1//2"
// gives three, and Number then refuses the middle one.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // i runs one past the last character so that the final part is pushed too; empty text gives
    // one empty part.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == separator) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // An empty suffix would match every text, so a format with an empty designator must be ruled
    // out first.
    return !suffix.empty() && text.size() >= suffix.size() &&
           EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// month must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int DaysIn(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

LocaleDateFormat CurrentDateFormat() {
    LocaleDateFormat format;
    // A locale object of its own leaves the process's global locale unchanged. The empty name
    // takes the locale from the environment; "C" stands in when that one can't be loaded.
    locale_t locale = newlocale(LC_TIME_MASK, "", locale_t(0));
    if (locale == locale_t(0)) locale = newlocale(LC_TIME_MASK, "C", locale_t(0));
    if (locale == locale_t(0)) return format;
    LocaleDateFormat read;
    if (ReadDateOrder(nl_langinfo_l(D_FMT, locale), read)) {
        format.order = read.order;
        format.dateSeparator = read.dateSeparator;
    }
    format.timeSeparator = ReadTimeSeparator(nl_langinfo_l(T_FMT, locale));
    // Copied into strings because the C library's text may go with the locale freed below.
    const std::string am = nl_langinfo_l(AM_STR, locale);
    const std::string pm = nl_langinfo_l(PM_STR, locale);
    // Locales with a 24-hour clock may have no designators; "AM" and "PM" then stay.
    if (!am.empty() && !pm.empty()) {
        format.am = am;
        format.pm = pm;
    }
    freelocale(locale);
    return format;
}

std::optional<DateOfYear> ParseLocaleDate(std::string_view text, const LocaleDateFormat& format,
                                          int currentYear) {
    const std::vector<std::string_view> parts = Split(TrimBlanks(text), format.dateSeparator);
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    std::optional<int> numbers[3];
    size_t yearDigits = 4;
    DateOfYear date;
    using Order = LocaleDateFormat::Order;
    const Order order = format.order;
    if (parts.size() == 2) {
        // Without a year: the two remaining fields keep their order.
        const bool dayFirst = order == Order::DayMonthYear;
        numbers[0] = Number(parts[dayFirst ? 1 : 0]);
        numbers[1] = Number(parts[dayFirst ? 0 : 1]);
        if (!numbers[0] || !numbers[1]) return std::nullopt;
        date = {currentYear, *numbers[0], *numbers[1]};
    } else {
        const int y = order == Order::YearMonthDay ? 0 : 2;
        const int m = order == Order::DayMonthYear ? 1 : order == Order::MonthDayYear ? 0 : 1;
        const int d = order == Order::DayMonthYear ? 0 : order == Order::MonthDayYear ? 1 : 2;
        numbers[0] = Number(parts[size_t(y)], &yearDigits);
        numbers[1] = Number(parts[size_t(m)]);
        numbers[2] = Number(parts[size_t(d)]);
        if (!numbers[0] || !numbers[1] || !numbers[2]) return std::nullopt;
        date = {*numbers[0], *numbers[1], *numbers[2]};
        // 49 becomes 2049 and 50 becomes 1950, while a year written with three or more digits is
        // taken literally.
        if (yearDigits <= 2) date.year += date.year < 50 ? 2000 : 1900;
    }
    // The month is tested before DaysIn uses it as an index. Without a written year, currentYear
    // decides whether 29 February is valid.
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysIn(date.year, date.month))
        return std::nullopt;
    return date;
}

std::optional<TimeOfDay> ParseLocaleTime(std::string_view text, const LocaleDateFormat& format) {
    std::string_view rest = TrimBlanks(text);
    int meridiem = 0;  // 1 morning, 2 afternoon
    for (const auto& [word, value] :
         {std::pair<std::string_view, int>{format.am, 1}, {format.pm, 2}, {"AM", 1}, {"PM", 2}}) {
        // The first designator that matches is removed and the rest are skipped, so "3:30 PM"
        // leaves "3:30" and a second designator would fail as a number.
        if (meridiem == 0 && EndsWithIgnoringCase(rest, word)) {
            meridiem = value;
            rest = TrimBlanks(rest.substr(0, rest.size() - word.size()));
        }
    }
    // This copy must live as long as parts, whose views point into it.
    std::string normalized(rest);
    for (char& c : normalized)
        if (c == format.timeSeparator) c = ':';
    const std::vector<std::string_view> parts = Split(normalized, ':');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    TimeOfDay time;
    std::optional<int> h = Number(parts[0]), m = Number(parts[1]);
    std::optional<int> s = parts.size() == 3 ? Number(parts[2]) : std::optional<int>(0);
    if (!h || !m || !s) return std::nullopt;
    time = {*h, *m, *s};
    if (meridiem != 0) {
        if (time.hour < 1 || time.hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon's 12 hours are added: 12 AM is 0, 12
        // PM is 12 and 3 PM is 15.
        time.hour = time.hour % 12 + (meridiem == 2 ? 12 : 0);
    }
    if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
    return time;
}

}  // namespace platform
