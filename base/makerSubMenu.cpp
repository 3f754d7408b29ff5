#include "base/makerSubMenu.h"

#include "platform/core/host_app.h"

#include <cstdint>
#include <memory>

namespace qz
{
namespace
{
// The group options every plug-in of the maker makes its shared sub-menus with.
constexpr int32_t kSubMenuOptions = 1;
// A sub-menu is opened by an item of its own name in the host group, so it is not a plain group.
constexpr bool kPlainGroup = false;
} // namespace

hdi::core::MenuGroup makerSubMenu(hdi::core::BuiltinMenuGroup parent, const std::string& name)
{
    hdi::core::HostApp* app = hdi::core::HostApp::instance();
    const int32_t count = app->menuGroupCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Each fetched group object is ours to delete, the matching one included.
        std::unique_ptr<hdi::core::MenuGroup> group(app->menuGroupAt(i));
        if (group == nullptr || group->isNull())
        {
            continue;
        }
        if (group->name() == name)
        {
            hdi::core::MenuGroup found =
                hdi::core::MenuGroup::fromHandles(group->groupHandle(), group->itemHandle());
            if (!found.isEmpty())
            {
                return found;
            }
            break;
        }
    }
    return hdi::core::MenuGroup(parent, name, kSubMenuOptions, kPlainGroup);
}
} // namespace qz
