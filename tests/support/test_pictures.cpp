// The framework's pictures hook for its own tests: a few small pictures in increasing order of id.
#include "tests/support/test_pictures.h"

#include "platform/core/hooks.h"

#include <array>

namespace
{
constexpr unsigned char kSquare[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                                    "<rect width=\"16\" height=\"16\"/></svg>";

using namespace testsupport;
constexpr std::array<hdi::core::PictureResource, 5> kPictures{{
    {testpictures::title, "svg", kSquare, sizeof kSquare - 1},
    {testpictures::iconLight, "svg", kSquare, sizeof kSquare - 1},
    {testpictures::iconLightAlt, "svg", kSquare, sizeof kSquare - 1},
    {testpictures::iconDark, "svg", kSquare, sizeof kSquare - 1},
    {testpictures::iconDarkAlt, "svg", kSquare, sizeof kSquare - 1},
}};
} // namespace

std::span<const hdi::core::PictureResource> hdi::core::pluginPictures()
{
    return kPictures;
}
