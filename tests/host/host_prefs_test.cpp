/*
 * Checks that preferences one Host writes to a directory are read back by a later Host on the same
 * directory. This includes keys with tabs, backslashes and newlines and the largest double. A read
 * made to fail with failPrefReads returns false and leaves the output untouched.
 */
#include "platform/host/host.h"

#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(HostPrefsStore, WhatOneRunStoresIsThereAtTheNext)
{
    testsupport::TempDir root;
    {
        standin::Host first(root.path());
        first.putIntegerPref("QzKestrin-20", "launchedThisVersion", 2);
        first.putRealPref("odd\tprefix\\", "name\nwith breaks", 0.1);
        first.putRealPref("Qz", "big", std::numeric_limits<double>::max());
    }
    standin::Host second(root.path());
    int32_t marker = 0;
    double real = 0.0;
    double big = 0.0;
    EXPECT_TRUE(second.getIntegerPref("QzKestrin-20", "launchedThisVersion", marker));
    EXPECT_TRUE(second.getRealPref("odd\tprefix\\", "name\nwith breaks", real));
    EXPECT_TRUE(second.getRealPref("Qz", "big", big));
    EXPECT_EQ(marker, 2) << second.dump();
    EXPECT_EQ(real, 0.1);
    EXPECT_EQ(big, std::numeric_limits<double>::max());
    second.failPrefReads("QzKestrin-20", "launchedThisVersion");
    marker = 5;
    EXPECT_FALSE(second.getIntegerPref("QzKestrin-20", "launchedThisVersion", marker));
    EXPECT_EQ(marker, 5);
}
} // namespace
