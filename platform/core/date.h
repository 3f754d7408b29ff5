// Calendar dates, durations and points in time of the framework. Formats use "Y" (four-digit
// year), "m" and "d" (two-digit month and day), "H", "i", "s" (two-digit hours, minutes and
// seconds); every other character stands for itself.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace hdi::core
{
class Duration
{
public:
    Duration() = default;
    Duration(int64_t days, int64_t hours = 0, int64_t minutes = 0, int64_t seconds = 0);
    static Duration fromSeconds(int64_t seconds);

    // The local offset from UTC now (east of Greenwich positive).
    static Duration utcOffset();

    int64_t totalSeconds() const { return seconds_; }

private:
    int64_t seconds_ = 0;
};

class Date
{
public:
    // 1970-01-01.
    Date() = default;
    Date(int32_t year, int32_t month, int32_t day);
    // Reads "Y-m-d" after blanks at both ends are removed; a text that is no valid date gives
    // 1970-01-01.
    explicit Date(const std::string& text);

    // The current calendar date in UTC.
    static Date today();

    int32_t year() const { return year_; }
    int32_t month() const { return month_; }
    int32_t day() const { return day_; }

    std::string format(const std::string& format) const;

    // Moves the date (taken at midnight) by the duration, to the calendar date it lands on.
    Date& operator+=(const Duration& duration);
    Date operator+(const Duration& duration) const;

    // Year, then month, then day.
    auto operator<=>(const Date&) const = default;

private:
    int32_t year_ = 1970;
    int32_t month_ = 1;
    int32_t day_ = 1;
};

class Time
{
public:
    Time() = default;
    Time(int64_t secondsSinceEpoch, int32_t microseconds = 0);

    // The current time from the host's clock (the system's when no host is attached).
    static Time now();

    int64_t secondsSinceEpoch() const { return seconds_; }
    int32_t microseconds() const { return micro_; }
    Time withoutMicroseconds() const { return Time(seconds_); }
    Date date() const;

    // Formats the time as it stands (no zone is applied).
    std::string format(const std::string& format) const;

    Time operator+(const Duration& duration) const;
    auto operator<=>(const Time&) const = default;

private:
    int64_t seconds_ = 0;
    int32_t micro_ = 0;
};
} // namespace hdi::core
