#include "pictureIds.h"
#include "platform/core/hooks.h"
#include "platform/core/pictures.h"
#include "platform/core/widgets.h"

#include "tests/support/host_fixture.h"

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

class PicturesTest : public testsupport::HostFixture
{
};

TEST_F(PicturesTest, TheHostKnowsEveryPictureOnceAWidgetIsMade)
{
    EXPECT_TRUE(host().ui().pictures().empty());
    hdi::core::Label title(hdi::core::Rect(0, 0, 300, 104),
                           hdi::core::ImageWithRolloverIDs(pictures::aboutTitle, pictures::aboutTitle,
                                                           pictures::aboutTitle, pictures::aboutTitle));
    const auto& known = host().ui().pictures();
    ASSERT_EQ(known.size(), pluginPictures().size()) << host().dump();
    for (const auto& picture : pluginPictures())
    {
        SCOPED_TRACE(picture.id);
        ASSERT_EQ(known.count(picture.id), 1u);
        EXPECT_EQ(known.at(picture.id).format, picture.format);
        EXPECT_EQ(known.at(picture.id).bytes,
                  std::string(reinterpret_cast<const char*>(picture.bytes), picture.size));
    }
    for (int32_t id : {pictures::aboutTitle, pictures::panelIconLight, pictures::panelIconLightAlt,
                       pictures::panelIconDark, pictures::panelIconDarkAlt})
    {
        EXPECT_EQ(known.count(id), 1u) << "picture " << id << " is missing\n" << host().dump();
    }
}
} // namespace
