// The framework with no plug-in behind it: the host's own tests attach the framework to the host but
// link no plug-in, so there are no pictures to hand over.
#include "platform/core/hooks.h"

std::span<const hdi::core::PictureResource> hdi::core::pluginPictures()
{
    return {};
}
