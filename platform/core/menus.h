// Host menus as the framework hands them to the plug-in. `MenuGroup` and `MenuItem` are handles
// on one shared record: copying shares it, a default handle is empty and every operation on an
// empty handle does nothing and returns false or an empty value. Releasing a handle leaves the
// host's menu alone; `remove` takes it out of the host's menus.
#pragma once

#include "platform/core/callback.h"

#include <cstdint>
#include <memory>
#include <string>

namespace hdi::core
{
// The host's own menu groups the framework knows by number.
enum BuiltinMenuGroup : int32_t
{
    AboutMenuGroup = 10,
    PreferencesMenuGroup = 270,
    ObjectsPathsPopupMenuGroup = 450,
    ToolPalettesMenuGroup = 790
};

using MenuHandle = uint64_t;

struct MenuGroupRecord;
struct MenuItemRecord;

class MenuGroup
{
public:
    MenuGroup() = default;
    // A new item titled `name` in the host group `parent`, made into a sub-menu group of that
    // name. A plain group is a group of that name with no item opening it. Empty on failure.
    MenuGroup(BuiltinMenuGroup parent, const std::string& name, int32_t options, bool plainGroup,
              int32_t reservedA = 0, int32_t reservedB = 0);

    // A handle on an existing host group; empty when the host has no such group.
    static MenuGroup fromHandles(MenuHandle groupHandle, MenuHandle itemHandle);

    // True when the handle refers to no host group.
    bool isEmpty() const;
    // True for a group that no menu item opens (it has no title), and for an empty handle.
    bool isNull() const;
    // The title of the item that opens the group, in UTF-8.
    std::string name() const;
    MenuHandle groupHandle() const;
    MenuHandle itemHandle() const;
    // Takes the opening item out of the host's menus and unregisters the group; every handle on
    // the group is empty afterwards.
    bool remove();

private:
    friend class MenuItem;
    std::shared_ptr<MenuGroupRecord> record_;
};

class MenuItem
{
public:
    MenuItem() = default;
    // An item with the text in the group; choosing it runs the callback (the item keeps its own
    // clone) on the main thread. Empty when the group is empty.
    MenuItem(const MenuGroup& group, const std::string& text, const Callback& callback);
    MenuItem(BuiltinMenuGroup group, const std::string& text, const Callback& callback);

    bool isEmpty() const;
    MenuHandle handle() const;
    std::string text() const;
    bool setChecked(bool checked);
    bool setEnabled(bool enabled);
    // Takes the item out of the host's menus; every handle on it is empty afterwards.
    bool remove();

private:
    std::shared_ptr<MenuItemRecord> record_;
};
} // namespace hdi::core
