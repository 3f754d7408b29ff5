// A picture list of the framework tests' own, so they need no plug-in's pictures.
#pragma once

#include <cstdint>

namespace testsupport::testpictures
{
inline constexpr int32_t title = 1000;
inline constexpr int32_t iconLight = 1001;
inline constexpr int32_t iconLightAlt = 1002;
inline constexpr int32_t iconDark = 1003;
inline constexpr int32_t iconDarkAlt = 1004;
} // namespace testsupport::testpictures
