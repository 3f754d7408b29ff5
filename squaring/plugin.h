// The plug-in object of the squaring plug-in.
#pragma once

namespace panel
{
class Plugin
{
public:
};
} // namespace panel
