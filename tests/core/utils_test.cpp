#include "platform/core/utils.h"

#include <gtest/gtest.h>

namespace
{
TEST(StringLower, LowersAsciiAndCopiesOtherBytes)
{
    EXPECT_EQ(hdi::utils::stringLower("AbC-Z09"), "abc-z09");
    // Capital A-grave and an em dash stay as they are, byte for byte.
    EXPECT_EQ(hdi::utils::stringLower("\xC3\x80X\xE2\x80\x94"), "\xC3\x80x\xE2\x80\x94");
}

TEST(StringSubstrCount, CountsNonOverlappingOccurrences)
{
    EXPECT_EQ(hdi::utils::stringSubstrCount("a-b-c", "-"), 2u);
    EXPECT_EQ(hdi::utils::stringSubstrCount("aaaa", "aa"), 2u);
    EXPECT_EQ(hdi::utils::stringSubstrCount("abc", "x"), 0u);
    EXPECT_EQ(hdi::utils::stringSubstrCount("abc", ""), 0u);
    EXPECT_EQ(hdi::utils::stringSubstrCount("", "a"), 0u);
}
} // namespace
