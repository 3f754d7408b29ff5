#include "platform/host/host.h"

#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>

namespace
{
TEST(HostPrefsStore, WhatOneRunStoresIsThereAtTheNext)
{
    testsupport::TempDir root;
    {
        standin::Host first(root.path());
        first.putIntegerPref("QzPlugin-20", "launchedThisVersion", 2);
        first.putRealPref("odd\tprefix\\", "name\nwith breaks", 0.1);
        first.putRealPref("Qz", "big", std::numeric_limits<double>::max());
    }
    standin::Host second(root.path());
    int32_t marker = 0;
    double real = 0.0;
    double big = 0.0;
    EXPECT_TRUE(second.getIntegerPref("QzPlugin-20", "launchedThisVersion", marker));
    EXPECT_TRUE(second.getRealPref("odd\tprefix\\", "name\nwith breaks", real));
    EXPECT_TRUE(second.getRealPref("Qz", "big", big));
    EXPECT_EQ(marker, 2) << second.dump();
    EXPECT_EQ(real, 0.1);
    EXPECT_EQ(big, std::numeric_limits<double>::max());
    second.failPrefReads("QzPlugin-20", "launchedThisVersion");
    marker = 5;
    EXPECT_FALSE(second.getIntegerPref("QzPlugin-20", "launchedThisVersion", marker));
    EXPECT_EQ(marker, 5);
}
// A real in the store is read as an integer cut toward zero; one outside the integer's range (as a
// hand-edited store may hold) is the store's failure, never a wrapped or undefined value.
TEST(HostPrefsStore, ARealReadAsAnIntegerFitsOrFails)
{
    const struct
    {
        const char* stored;
        std::optional<int32_t> read;
    } cases[] = {
        {"2.9", 2},
        {"-2.9", -2},
        {"2147483647.9", 2147483647},
        {"-2147483648.9", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1e300", std::nullopt},
        {"-1e300", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        testsupport::TempDir root;
        std::ofstream(root.path() / "host-preferences") << "r\tQz\tvalue\t" << c.stored << "\n";
        standin::Host host(root.path());
        int32_t out = 7;
        const bool ok = host.getIntegerPref("Qz", "value", out);
        EXPECT_EQ(ok, c.read.has_value()) << host.dump();
        EXPECT_EQ(out, c.read.value_or(7));
    }
}
} // namespace
