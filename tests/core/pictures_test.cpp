/*
 * Making a single image label must register every plug-in picture with the host: one entry per id,
 * each with the same format and bytes as the plug-in's picture table, including the title and the
 * panel icon ids used elsewhere.
 */
#include "platform/core/hooks.h"
#include "platform/core/pictures.h"
#include "platform/core/widgets.h"

#include "tests/support/host_fixture.h"
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using hdi::core::pluginPictures;
namespace testpictures = testsupport::testpictures;

class PicturesTest : public testsupport::HostFixture
{
};

TEST_F(PicturesTest, TheHostKnowsEveryPictureOnceAWidgetIsMade)
{
    // The host starts with no pictures, so everything found afterwards came from making this one
    // widget.
    EXPECT_TRUE(host().ui().pictures().empty());
    hdi::core::Label title(hdi::core::Rect(0, 0, 300, 104),
                           hdi::core::ImageWithRolloverIDs(testpictures::title, testpictures::title,
                                                           testpictures::title, testpictures::title));
    const auto& known = host().ui().pictures();
    ASSERT_EQ(known.size(), pluginPictures().size()) << host().dump();
    for (const auto& picture : pluginPictures())
    {
        SCOPED_TRACE(picture.id);
        ASSERT_EQ(known.count(picture.id), 1u);
        EXPECT_EQ(known.at(picture.id).format, picture.format);
        // The bytes compare as a string of exactly `size` bytes, so embedded zero bytes count too.
        EXPECT_EQ(known.at(picture.id).bytes,
                  std::string(reinterpret_cast<const char*>(picture.bytes), picture.size));
    }
    for (int32_t id : {testpictures::title, testpictures::iconLight, testpictures::iconLightAlt,
                       testpictures::iconDark, testpictures::iconDarkAlt})
    {
        EXPECT_EQ(known.count(id), 1u) << "picture " << id << " is missing\n" << host().dump();
    }
}
} // namespace
