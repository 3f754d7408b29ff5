/*
 * Implements dates, durations and times on a count of days since the epoch through std::chrono's
 * civil calendar, with Time keeping seconds since the epoch plus microseconds. Day boundaries use
 * floor division, so moments before the epoch land on earlier days. Date and Time both format
 * through one routine that takes the time of day as seconds into the day.
 */
#include "platform/core/date.h"

#include "platform/core/host_link.h"

#include <chrono>
#include <ctime>

namespace hdi::core
{
namespace
{
constexpr int64_t kSecondsPerDay = 86400;

std::chrono::year_month_day calendarDate(int32_t y, int32_t m, int32_t d)
{
    return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                       std::chrono::day{static_cast<unsigned>(d)}};
}

int64_t daysFromDate(int32_t y, int32_t m, int32_t d)
{
    // Days since the epoch; a valid date before the epoch gives a negative count.
    return std::chrono::sys_days{calendarDate(y, m, d)}.time_since_epoch().count();
}

Date dateFromDays(int64_t days)
{
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    return Date(static_cast<int>(ymd.year()), static_cast<int32_t>(static_cast<unsigned>(ymd.month())),
                static_cast<int32_t>(static_cast<unsigned>(ymd.day())));
}

// Floor division, so that a moment before midnight lands on the day before.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    // Example: floorDiv(-1, 86400) truncates to 0, the remainder -1 differs in sign from the
    // divisor, so the result is -1, the day before the epoch.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void appendTwo(std::string& out, int64_t value)
{
    // Only the last two digits are written: 7 gives 07, and 123 would give 23.
    out += static_cast<char>('0' + (value / 10) % 10);
    out += static_cast<char>('0' + value % 10);
}

std::string formatParts(const std::string& format, const Date& date, int64_t secondOfDay)
{
    std::string out;
    for (char c : format)
    {
        switch (c)
        {
        case 'Y':
        {
            int32_t y = date.year();
            // A negative year keeps its sign ahead of the padding: -5 gives -0005, 5 gives 0005,
            // and 12345 stays whole.
            if (y < 0)
            {
                out += '-';
                y = -y;
            }
            std::string digits = std::to_string(y);
            out += std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
            break;
        }
        case 'm':
            appendTwo(out, date.month());
            break;
        case 'd':
            appendTwo(out, date.day());
            break;
        case 'H':
            appendTwo(out, secondOfDay / 3600);
            break;
        case 'i':
            appendTwo(out, secondOfDay / 60 % 60);
            break;
        case 's':
            appendTwo(out, secondOfDay % 60);
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool readDigits(const std::string& text, std::size_t at, std::size_t count, int32_t& out)
{
    // The caller has already checked that the trimmed length is ten, so every index read here lies
    // inside the text.
    out = 0;
    for (std::size_t i = at; i < at + count; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
        {
            return false;
        }
        out = out * 10 + (text[i] - '0');
    }
    return true;
}
} // namespace

Duration::Duration(int64_t days, int64_t hours, int64_t minutes, int64_t seconds)
    : seconds_(days * kSecondsPerDay + hours * 3600 + minutes * 60 + seconds)
{
}

Duration Duration::fromSeconds(int64_t seconds)
{
    return Duration(0, 0, 0, seconds);
}

Duration Duration::utcOffset()
{
    // The host's zone first: it is the one the user sees.
    if (auto* app = hostlink::app(); app != nullptr)
    {
        return fromSeconds(app->utcOffsetSeconds());
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr)
    {
        return Duration();
    }
    // tm_gmtoff is seconds east of UTC, the sign the header promises; a failed localtime_r gives a
    // zero offset.
    return fromSeconds(local.tm_gmtoff);
}

Date::Date(int32_t year, int32_t month, int32_t day) : year_(year), month_(month), day_(day) {}

Date::Date(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
    {
        ++first;
    }
    while (last > first && isBlank(text[last - 1]))
    {
        --last;
    }
    int32_t y = 0;
    int32_t m = 0;
    int32_t d = 0;
    // Needs exactly ten characters with dashes at offsets 4 and 7; on any failure the fields keep
    // their defaults, the epoch date.
    if (last - first != 10 || text[first + 4] != '-' || text[first + 7] != '-' ||
        !readDigits(text, first, 4, y) || !readDigits(text, first + 5, 2, m) ||
        !readDigits(text, first + 8, 2, d))
    {
        return;
    }
    // Rejects text that parses but names no day, such as a February 30 or a month 13.
    if (!calendarDate(y, m, d).ok())
    {
        return;
    }
    year_ = y;
    month_ = m;
    day_ = d;
}

Date Date::today()
{
    return Time::now().date();
}

std::string Date::format(const std::string& format) const
{
    // The time-of-day fields come out as zeros, since a Date carries no time.
    return formatParts(format, *this, 0);
}

// Works on day counts, and only whole days of the duration count, floored: -1 second moves to the
// day before, while 23 hours leaves the date as it is.
Date& Date::operator+=(const Duration& duration)
{
    *this =
        dateFromDays(daysFromDate(year_, month_, day_) + floorDiv(duration.totalSeconds(), kSecondsPerDay));
    return *this;
}

Date Date::operator+(const Duration& duration) const
{
    Date moved = *this;
    moved += duration;
    return moved;
}

Time::Time(int64_t secondsSinceEpoch, int32_t microseconds)
    : seconds_(secondsSinceEpoch), micro_(microseconds)
{
}

Time Time::now()
{
    auto* app = hostlink::app();
    const int64_t micros = app != nullptr ? app->nowMicroseconds()
                                          : std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count();
    // Example: micros = -1 gives seconds -1 and microseconds 999999, which keeps the microsecond
    // part in [0, 999999].
    return Time(floorDiv(micros, 1000000),
                static_cast<int32_t>(micros - floorDiv(micros, 1000000) * 1000000));
}

Date Time::date() const
{
    return dateFromDays(floorDiv(seconds_, kSecondsPerDay));
}

std::string Time::format(const std::string& format) const
{
    // Seconds into the day: 90061 seconds is one day plus 3661, which 'H:i:s' formats as 01:01:01.
    return formatParts(format, date(), seconds_ - floorDiv(seconds_, kSecondsPerDay) * kSecondsPerDay);
}

Time Time::operator+(const Duration& duration) const
{
    // Microseconds carry over unchanged, since the duration holds only whole seconds.
    return Time(seconds_ + duration.totalSeconds(), micro_);
}
} // namespace hdi::core
