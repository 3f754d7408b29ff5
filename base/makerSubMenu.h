// The sub-menus the maker's plug-ins share: the first to start makes one, the others find it by its
// name and add their items to it.
#pragma once

#include "platform/core/menus.h"

#include <string>

namespace qz
{
// A handle on the host's group with exactly that name (the first one, when several have it); when
// there is none, a new sub-menu of that name in the host group `parent`. Empty when the host makes
// none.
hdi::core::MenuGroup makerSubMenu(hdi::core::BuiltinMenuGroup parent, const std::string& name);
} // namespace qz
