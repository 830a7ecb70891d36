// SPDX-License-Identifier: MIT
// Dates and times of day written in the user's locale: reading them from script text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How the user's locale writes a short date and a time of day.
struct LocaleDateFormat {
    enum class Order { MonthDayYear, DayMonthYear, YearMonthDay };
    Order order = Order::MonthDayYear;
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string am = "AM";  // the locale's morning and afternoon designators
    std::string pm = "PM";
};

// The format of the locale the environment names for dates (LC_ALL, LC_TIME, LANG), as
// the C library describes it. The "C" locale writes month/day/year with "/".
LocaleDateFormat CurrentDateFormat();

struct DateOfYear {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A short date: two or three numbers joined by the date separator, in the locale's
// order (without the year: the current year). A one- or two-digit year is 1950-2049.
// Blanks around the text and the numbers are allowed. Nothing when the text is not a
// valid date.
std::optional<DateOfYear> ParseLocaleDate(std::string_view text, const LocaleDateFormat& format,
                                          int currentYear);

// A time of day: hours and minutes, optionally seconds, joined by the time separator
// (":" is always accepted), optionally followed by AM or PM (either case, or the
// locale's own designators), which makes the hours 1 to 12. Nothing when the text is
// not a valid time.
std::optional<TimeOfDay> ParseLocaleTime(std::string_view text, const LocaleDateFormat& format);

}  // namespace platform
