/*
 * Checks that pluginPictures is non-empty and strictly increasing in id, with the first id above
 * zero, and that each picture is svg or png with non-null bytes and a positive size.
 */
#include "platform/core/hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using hdi::core::pluginPictures;

TEST(PluginPictures, AreInIncreasingOrderOfIdEachWithItsBytes)
{
    ASSERT_FALSE(pluginPictures().empty());
    int32_t previous = 0;
    for (const auto& picture : pluginPictures())
    {
        SCOPED_TRACE(picture.id);
        EXPECT_GT(picture.id, previous);
        EXPECT_TRUE(std::string(picture.format) == "svg" || std::string(picture.format) == "png");
        EXPECT_NE(picture.bytes, nullptr);
        EXPECT_GT(picture.size, 0u);
        previous = picture.id;
    }
}
} // namespace
