// SPDX-License-Identifier: MIT
// DATETIME: reading dates and packed file times, and formatting them in the user's locale.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <optional>
#include <vector>

#include "functions/function_evaluator.h"
#include "functions/functions_library.h"

namespace {

// A date and a time of day as scripts see them: no time zone, whole seconds.
struct DateAndTime {
    QDate date;
    QTime time;
};

// What the user's locale says about dates, read once per call from QLocale::system(),
// which follows LC_ALL, LC_TIME and LANG. The formats are Qt format strings.
struct LocaleDates {
    QLocale locale;
    QString shortDate;
    QString longDate;
    QString shortTime;
    QString longTime;
    char32_t dateSeparator = U'/';
    char32_t timeSeparator = U':';
    enum class Order { MonthDayYear, DayMonthYear, YearMonthDay } order = Order::MonthDayYear;
};

// Qt's long time formats end in the time zone ("h:mm:ss AP t"); the times scripts handle
// have none, so the zone and the blanks before it are left out.
QString WithoutTimeZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') {
            while (out.endsWith(u' '))
                out.chop(1);
            continue;
        }
        out.append(c);
    }
    return out.trimmed();
}

// The first character of a Qt format that is neither a pattern letter, a quote nor a
// blank, outside quotes: "/" in "M/d/yy", "." in "dd.MM.yy". A blank when only blanks
// separate the fields.
char32_t SeparatorIn(const QString& format, char32_t fallback) {
    bool quoted = false;
    bool blank = false;
    for (QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetter()) continue;
        if (c == u' ') {
            blank = true;
            continue;
        }
        return c.unicode();
    }
    return blank ? U' ' : fallback;
}

LocaleDates::Order OrderOf(const QString& format) {
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    const qsizetype year = format.indexOf(u'y');
    if (year >= 0 && (month < 0 || year < month) && (day < 0 || year < day))
        return LocaleDates::Order::YearMonthDay;
    if (day >= 0 && month >= 0 && day < month) return LocaleDates::Order::DayMonthYear;
    return LocaleDates::Order::MonthDayYear;
}

LocaleDates UserLocaleDates() {
    LocaleDates dates;
    dates.locale = QLocale::system();
    dates.shortDate = dates.locale.dateFormat(QLocale::ShortFormat);
    // Qt's C locale writes short dates with month names ("d MMM yyyy"); the POSIX locale
    // that LANG=C stands for writes them as month/day/year, which scripts can read back.
    if (dates.locale.language() == QLocale::C) dates.shortDate = QStringLiteral("MM/dd/yy");
    dates.longDate = dates.locale.dateFormat(QLocale::LongFormat);
    dates.shortTime = dates.locale.timeFormat(QLocale::ShortFormat);
    dates.longTime = WithoutTimeZone(dates.locale.timeFormat(QLocale::LongFormat));
    dates.dateSeparator = SeparatorIn(dates.shortDate, U'/');
    dates.timeSeparator = SeparatorIn(dates.shortTime, U':');
    if (dates.timeSeparator == U' ') dates.timeSeparator = U':';
    dates.order = OrderOf(dates.shortDate);
    return dates;
}

// ---- The packed file time ---------------------------------------------------------------

// The FAT layout: years since 1980 in bits 25-31, month 21-24, day 16-20, hours 11-15,
// minutes 5-10, seconds / 2 in 0-4. Nothing when a field is out of range.
std::optional<DateAndTime> UnpackFileTime(int32_t packed) {
    const uint32_t bits = uint32_t(packed);
    const int year = 1980 + int(bits >> 25);
    const int month = int((bits >> 21) & 0xF);
    const int day = int((bits >> 16) & 0x1F);
    const int hour = int((bits >> 11) & 0x1F);
    const int minute = int((bits >> 5) & 0x3F);
    const int second = int(bits & 0x1F) * 2;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return DateAndTime{QDate(year, month, day), QTime(hour, minute, second)};
}

// Years outside 1980-2099 have no packed form and give 0.
int32_t PackFileTime(const DateAndTime& value) {
    const int year = value.date.year();
    if (year < 1980 || year > 2099) return 0;
    const uint32_t bits = (uint32_t(year - 1980) << 25) | (uint32_t(value.date.month()) << 21) |
                          (uint32_t(value.date.day()) << 16) | (uint32_t(value.time.hour()) << 11) |
                          (uint32_t(value.time.minute()) << 5) | uint32_t(value.time.second() / 2);
    return int32_t(bits);
}

// ---- Reading a date text ----------------------------------------------------------------

// A two-digit year lies in the 100 years that begin 50 years before the current one.
int FullYear(int year, int digits) {
    if (digits > 2) return year;
    const int currentYear = QDate::currentDate().year();
    const int windowStart = currentYear - 50;
    int full = year + windowStart / 100 * 100;
    if (full < windowStart) full += 100;
    return full;
}

// Two or three numbers separated by the locale's date separator, in the order of its
// short date format; two numbers are day and month of the current year. Blanks around a
// number are allowed; anything else makes the text invalid.
std::optional<QDate> ReadDate(TextView text, const LocaleDates& dates) {
    struct Number {
        int value = 0;
        int digits = 0;
    };
    std::vector<Number> numbers;
    size_t at = 0;
    for (;;) {
        size_t end = text.find(dates.dateSeparator, at);
        TextView part =
            TrimControl(text.substr(at, end == TextView::npos ? TextView::npos : end - at));
        if (part.empty() || part.size() > 4) return std::nullopt;
        Number number;
        for (char32_t c : part) {
            if (c < U'0' || c > U'9') return std::nullopt;
            number.value = number.value * 10 + int(c - U'0');
        }
        number.digits = int(part.size());
        numbers.push_back(number);
        if (end == TextView::npos) break;
        if (numbers.size() == 3) return std::nullopt;
        at = end + 1;
    }
    if (numbers.size() < 2) return std::nullopt;
    const bool withYear = numbers.size() == 3;
    Number day, month, year{QDate::currentDate().year(), 4};
    switch (dates.order) {
        case LocaleDates::Order::MonthDayYear:
            month = numbers[0], day = numbers[1];
            if (withYear) year = numbers[2];
            break;
        case LocaleDates::Order::DayMonthYear:
            day = numbers[0], month = numbers[1];
            if (withYear) year = numbers[2];
            break;
        case LocaleDates::Order::YearMonthDay:
            if (withYear) {
                year = numbers[0], month = numbers[1], day = numbers[2];
            } else {
                month = numbers[0], day = numbers[1];
            }
            break;
    }
    const int fullYear = FullYear(year.value, year.digits);
    if (fullYear < 1 || !QDate::isValid(fullYear, month.value, day.value)) return std::nullopt;
    return QDate(fullYear, month.value, day.value);
}

// ---- Formatting ---------------------------------------------------------------------------

bool StartsWithCaseless(TextView text, size_t at, std::u32string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperAscii(text[at + i]) != word[i]) return false;
    return true;
}

void AppendNumber(Text& out, int value, int digits) {
    Text number = IntegerText(value);
    for (int n = int(number.size()); n < digits; ++n)
        out.push_back(U'0');
    out += number;
}

class DateTimeFormatter {
  public:
    DateTimeFormatter(const DateAndTime& value, const LocaleDates& dates)
        : value_(value), dates_(dates) {}

    // The format's specifiers replaced, left to right; letters in either case.
    Text Format(TextView format) {
        format_ = format;
        at_ = 0;
        Text out;
        char32_t lastLetter = U' ';
        while (at_ < format_.size()) {
            const char32_t start = format_[at_++];
            char32_t token = UpperAscii(start);
            if (token >= U'A' && token <= U'Z') {
                // Right after an hour, m means minutes.
                if (token == U'M' && lastLetter == U'H') token = U'N';
                lastLetter = token;
            }
            Specifier(token, start, out);
        }
        return out;
    }

  private:
    // How many times the letter just read occurs in a row, the others consumed.
    int Count(char32_t start) {
        int count = 1;
        while (at_ < format_.size() && UpperAscii(format_[at_]) == UpperAscii(start)) {
            ++at_;
            ++count;
        }
        return count;
    }

    void Append(Text& out, const QString& text) { out += FromQString(text); }

    void Specifier(char32_t token, char32_t start, Text& out) {
        const QDate& date = value_.date;
        const QTime& time = value_.time;
        const QLocale& locale = dates_.locale;
        switch (token) {
            case U'Y': {
                const int count = Count(start);
                if (count <= 2)
                    AppendNumber(out, date.year() % 100, 2);
                else
                    AppendNumber(out, date.year(), 4);
                break;
            }
            case U'M': {
                const int count = Count(start);
                if (count <= 2)
                    AppendNumber(out, date.month(), count);
                else
                    Append(out, locale.monthName(date.month(), count == 3 ? QLocale::ShortFormat
                                                                          : QLocale::LongFormat));
                break;
            }
            case U'D': {
                const int count = Count(start);
                if (count <= 2)
                    AppendNumber(out, date.day(), count);
                else if (count <= 4)
                    Append(out, locale.dayName(date.dayOfWeek(), count == 3 ? QLocale::ShortFormat
                                                                            : QLocale::LongFormat));
                else
                    Append(out,
                           locale.toString(date, count == 5 ? dates_.shortDate : dates_.longDate));
                break;
            }
            case U'H': {
                const int count = Count(start);
                if (AmPmFollows()) twelveHour_ = true;
                int hour = time.hour();
                if (twelveHour_) hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                AppendNumber(out, hour, std::min(count, 2));
                break;
            }
            case U'N':
                AppendNumber(out, time.minute(), std::min(Count(start), 2));
                break;
            case U'S':
                AppendNumber(out, time.second(), std::min(Count(start), 2));
                break;
            case U'T':
                Append(out, locale.toString(
                                time, Count(start) == 1 ? dates_.shortTime : dates_.longTime));
                break;
            case U'A':
                AmPm(start, out);
                break;
            case U'C':
                Count(start);
                Append(out, locale.toString(date, dates_.shortDate));
                if (time != QTime(0, 0)) {
                    out.push_back(U' ');
                    Append(out, locale.toString(time, dates_.longTime));
                }
                break;
            case U'/':
                out.push_back(dates_.dateSeparator);
                break;
            case U':':
                out.push_back(dates_.timeSeparator);
                break;
            case U'\'':
            case U'"': {
                const size_t close = format_.find(start, at_);
                const size_t end = close == TextView::npos ? format_.size() : close;
                out += format_.substr(at_, end - at_);
                at_ = close == TextView::npos ? end : end + 1;
                break;
            }
            default:
                out.push_back(start);
                break;
        }
    }

    // Whether an am/pm specifier comes before the next hour, outside quotes: it makes
    // this hour a 12-hour one. The first "a" outside quotes ends the search either way.
    bool AmPmFollows() const {
        char32_t quote = 0;
        for (size_t p = at_; p < format_.size(); ++p) {
            const char32_t c = format_[p];
            if (quote != 0) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == U'\'' || c == U'"') {
                quote = c;
            } else if (UpperAscii(c) == U'H') {
                return false;
            } else if (UpperAscii(c) == U'A') {
                return StartsWithCaseless(format_, p, U"AM/PM") ||
                       StartsWithCaseless(format_, p, U"A/P") ||
                       StartsWithCaseless(format_, p, U"AMPM");
            }
        }
        return false;
    }

    // am/pm and a/p copy the half written for the hour, in the case written; ampm is the
    // locale's designator. Any other "a" is an ordinary character.
    void AmPm(char32_t start, Text& out) {
        const size_t p = at_ - 1;
        const bool afternoon = value_.time.hour() >= 12;
        if (StartsWithCaseless(format_, p, U"AM/PM")) {
            out += format_.substr(afternoon ? p + 3 : p, 2);
            at_ = p + 5;
        } else if (StartsWithCaseless(format_, p, U"A/P")) {
            out += format_.substr(afternoon ? p + 2 : p, 1);
            at_ = p + 3;
        } else if (StartsWithCaseless(format_, p, U"AMPM")) {
            Append(out, afternoon ? dates_.locale.pmText() : dates_.locale.amText());
            at_ = p + 4;
        } else {
            out.push_back(start);
            return;
        }
        twelveHour_ = true;
    }

    const DateAndTime& value_;
    const LocaleDates& dates_;
    TextView format_;
    size_t at_ = 0;
    bool twelveHour_ = false;
};

// ---- The function -------------------------------------------------------------------------

// The value is now when empty, a date at midnight when it holds the locale's date
// separator, and otherwise a packed file time; an invalid one is error 13.
void DateTime(FunctionCall& call) {
    const Text format = call.NextArgument();
    const Text value = call.NextArgument();
    const LocaleDates dates = UserLocaleDates();
    DateAndTime moment;
    if (value.empty()) {
        const QDateTime now = QDateTime::currentDateTime();
        const QTime time = now.time();
        moment = {now.date(), QTime(time.hour(), time.minute(), time.second())};
    } else if (value.find(dates.dateSeparator) != Text::npos) {
        std::optional<QDate> date = ReadDate(value, dates);
        if (!date) {
            call.Fail(ScriptError::InvalidArgument);
            return;
        }
        moment = {*date, QTime(0, 0)};
    } else {
        std::optional<DateAndTime> unpacked = UnpackFileTime(ToInteger(value));
        if (!unpacked) {
            call.Fail(ScriptError::InvalidArgument);
            return;
        }
        moment = *unpacked;
    }
    if (call.Engine().Failed()) return;
    if (format.empty()) {
        AppendInteger(call.result, PackFileTime(moment));
        return;
    }
    call.result = DateTimeFormatter(moment, dates).Format(format);
}

}  // namespace

void AttachDateTimeFunction(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::DateTime, DateTime);
}
