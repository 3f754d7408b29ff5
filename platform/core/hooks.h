// The hooks the framework calls by name: declared here, defined by the plug-in. A plug-in that
// leaves one out does not link.
#pragma once

#include "platform/core/pictures.h"

#include <span>

namespace hdi::core
{
class Plugin;

// Required. The plug-in's pictures in increasing order of id (generated from the files in
// resources/), handed to the host before the first dialog or widget is made.
std::span<const PictureResource> pluginPictures();
} // namespace hdi::core

// Required. When the library is loaded: by the framework's static initialisation and again when
// the host calls the exported load function, so possibly twice.
void pluginLoaded();

// Required. Once, on the host's first start-up message, right after the framework made its plug-in
// object: the plug-in makes its own and registers its callbacks. False is logged by the framework
// as a general plug-in error; the start-up goes on.
bool pluginSetup(hdi::core::Plugin* plugin);

// Required. On the host's shutdown message, after the framework's own shutdown work.
void pluginDestroy();
