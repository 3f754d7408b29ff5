/*
 * Tests for Date, Duration and Time. Tables check that parsing accepts only a full Y-m-d date,
 * with blanks allowed around it, and gives the epoch date for anything else, and that adding a
 * Duration moves across month, leap-day and year boundaries. Further tests cover ordering, today's
 * date under a clock the host fixture fixes, and formatting. FixedClock sets the host's clock
 * before the framework reads it, and the second FixedClock test hands control back to the system
 * clock.
 */
#include "platform/core/date.h"
#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using hdi::core::Date;
using hdi::core::Duration;
using hdi::core::Time;

namespace
{
// A host whose clock a test may fix; the framework reads the time from it.
class FixedClock : public testsupport::HostFixture
{
protected:
    // 2024-02-28 23:59:30 UTC.
    static constexpr int64_t kLateOnLeapFebruary = 1709164770;
};

// One parse row: the text given to Date and the Y-m-d form expected back, which is the epoch date
// for any rejected text.
struct ReadCase
{
    const char* name;
    const char* text;
    const char* read;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class DateReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(DateReading, GivesTheDateOrTheEpoch)
{
    // The text is echoed in brackets in the failure message, so blanks and control characters in
    // it can be seen.
    EXPECT_EQ(Date(GetParam().text).format("Y-m-d"), GetParam().read) << "text [" << GetParam().text << "]";
}

// Rejected forms include a date that does not exist (February 29 in 2023), month 13, day 0,
// unpadded fields, trailing text and a blank inside; blanks before and after are trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, DateReading,
                         ::testing::Values(ReadCase{"plain", "2024-03-05", "2024-03-05"},
                                           ReadCase{"blanks_around", " \t2024-03-05 \n", "2024-03-05"},
                                           ReadCase{"leap_day", "2024-02-29", "2024-02-29"},
                                           ReadCase{"no_leap_day", "2023-02-29", "1970-01-01"},
                                           ReadCase{"a_word", "tomorrow", "1970-01-01"},
                                           ReadCase{"empty", "", "1970-01-01"},
                                           ReadCase{"month_13", "2024-13-01", "1970-01-01"},
                                           ReadCase{"day_zero", "2024-01-00", "1970-01-01"},
                                           ReadCase{"short_form", "2024-3-5", "1970-01-01"},
                                           ReadCase{"trailing_text", "2024-03-05x", "1970-01-01"},
                                           ReadCase{"blank_inside", "2024- 03-05", "1970-01-01"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddCase
{
    const char* name;
    const char* from;
    Duration by;
    const char* to;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const AddCase& c, std::ostream* os)
{
    *os << c.name;
}

class DateAdding : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(DateAdding, MovesByCalendarDays)
{
    Date d(GetParam().from);
    d += GetParam().by;
    EXPECT_EQ(d.format("Y-m-d"), GetParam().to);
}

// The rows with a zero first argument move by less than a day: a forward move leaves the date
// unchanged, and a backward one falls back to the previous day.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateAdding,
    ::testing::Values(AddCase{"leap_day", "2024-02-28", Duration(1), "2024-02-29"},
                      AddCase{"no_leap_day", "2023-02-28", Duration(1), "2023-03-01"},
                      AddCase{"year_end", "2023-12-31", Duration(1), "2024-01-01"},
                      AddCase{"many_days", "2024-01-01", Duration(180), "2024-06-29"},
                      AddCase{"backwards", "2024-03-01", Duration(-1), "2024-02-29"},
                      AddCase{"part_of_a_day", "2024-03-01", Duration(0, 23), "2024-03-01"},
                      AddCase{"before_midnight", "2024-03-01", Duration(0, -1), "2024-02-29"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateOrder, GoesByYearThenMonthThenDay)
{
    EXPECT_LT(Date(2023, 12, 31), Date(2024, 1, 1));
    EXPECT_LT(Date(2024, 1, 31), Date(2024, 2, 1));
    EXPECT_LT(Date(2024, 2, 1), Date(2024, 2, 2));
    EXPECT_GE(Date(2024, 2, 2), Date(2024, 2, 2));
    EXPECT_FALSE(Date(2024, 2, 1) >= Date(2024, 2, 2));
}

TEST_F(FixedClock, TodayIsTheUtcDateWhateverTheLocalZone)
{
    // The clock is given in microseconds, seconds times one million plus 250000, and a local
    // offset of five hours. today() still reads the UTC date 2024-02-28, while now plus the offset
    // gives 23:59:30 plus five hours, which is 04:59:30 on the leap day.
    host().setClock(kLateOnLeapFebruary * 1000000 + 250000, 5 * 3600);
    EXPECT_EQ(Date::today().format("Y-m-d"), "2024-02-28");
    EXPECT_EQ(Duration::utcOffset().totalSeconds(), 5 * 3600);
    EXPECT_EQ((Time::now().withoutMicroseconds() + Duration::utcOffset()).format("Y-m-d H:i:s"),
              "2024-02-29 04:59:30");
    // The microsecond part is kept in now(), even though withoutMicroseconds drops it in the line
    // above.
    EXPECT_EQ(Time::now().microseconds(), 250000);
}

TEST_F(FixedClock, SystemClockGivesToday)
{
    // nullopt hands the host back to the system clock, so the expected date is built from gmtime_r
    // of the real time.
    host().setClock(std::nullopt);
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    Date expected(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    // Midnight may pass between the two reads.
    Date today = Date::today();
    EXPECT_TRUE(today == expected || today == expected + Duration(1)) << today.format("Y-m-d");
}

TEST(TimeFormat, WritesEveryFieldAndKeepsOtherCharacters)
{
    // Time(-1) is one second before the epoch, so formatting has to go back a day into 1969 rather
    // than write negative fields; year 12 is padded to four digits.
    EXPECT_EQ(Time(0).format("Y/m/d H:i:s"), "1970/01/01 00:00:00");
    EXPECT_EQ(Time(-1).format("Y-m-d H:i:s"), "1969-12-31 23:59:59");
    EXPECT_EQ(Date(12, 3, 4).format("Y-m-d"), "0012-03-04");
}
} // namespace
