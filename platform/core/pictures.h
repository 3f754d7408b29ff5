// The plug-in's own pictures (title pictures, panel icons), which widgets name by id. On the real
// platform they sit in the plug-in's bundle; here they are compiled into the plug-in and the
// framework hands them to the host before the first dialog or widget is made.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hdi::core
{
struct PictureResource
{
    int32_t id = 0;
    const char* format = ""; // the file kind: "svg" or "png"
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

// Hands the plug-in's pictures (its pluginPictures hook, hooks.h) to the attached host, once per
// attachment; later calls do nothing.
void registerPluginPictures();
} // namespace hdi::core
