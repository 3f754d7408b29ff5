/*
 * Wraps the host's menu suite in shared records, so every copy of a MenuGroup or MenuItem sees the
 * same host handles, and a remove through one copy empties them all. Items are made by addItem,
 * which asks the suite for a new item and files a weak pointer to its record in a process-wide map
 * keyed by the item's handle. When the host reports a choice, dispatch::menuChoice looks the
 * handle up there and runs the record's callback while any handle still holds the record.
 */
#include "platform/core/menus.h"

#include "platform/core/dispatch.h"
#include "platform/core/host_app.h"
#include "platform/core/host_link.h"

#include <map>

namespace hdi::core
{
// The group handle, and the item that opens it (0 for a plain group).
struct MenuGroupRecord
{
    MenuHandle group = 0;
    MenuHandle item = 0;
};

// The registry holds only a weak pointer to this, so the record lives exactly as long as some
// MenuItem handle on it does.
struct MenuItemRecord
{
    MenuHandle item = 0;
    CallbackSlot callback;
};

namespace
{
// Asked of hostlink on each call; null when the host does not offer the suite.
standin_api::MenuSuite* menuSuite()
{
    return hostlink::suite<standin_api::MenuSuite>(standin_api::kMenuSuite, standin_api::kMenuSuiteVersion);
}

// The host knows its built-in groups by these names, which findGroup and the item names use; a
// value outside the enum gives an empty name.
const char* builtinName(BuiltinMenuGroup group)
{
    switch (group)
    {
    case AboutMenuGroup:
        return "About";
    case PreferencesMenuGroup:
        return "Preferences";
    case ObjectsPathsPopupMenuGroup:
        return "Objects Paths Popup";
    case ToolPalettesMenuGroup:
        return "Tool Palettes";
    }
    return "";
}

// Choices reach the item through a weak link: once every handle is gone, choosing the item does
// nothing instead of calling into an object that may no longer exist. Never destroyed: records
// held by static objects may outlive it.
std::map<MenuHandle, std::weak_ptr<MenuItemRecord>>*& liveSlot()
{
    // A pointer rather than a map, so releaseMenuRegistry can free the map and reset the slot
    // while the slot itself stays valid.
    static std::map<MenuHandle, std::weak_ptr<MenuItemRecord>>* live = nullptr;
    return live;
}

// Makes the map on demand, so a lookup or addItem after releaseMenuRegistry starts from a fresh,
// empty map.
std::map<MenuHandle, std::weak_ptr<MenuItemRecord>>& liveItems()
{
    if (liveSlot() == nullptr)
    {
        liveSlot() = new std::map<MenuHandle, std::weak_ptr<MenuItemRecord>>();
    }
    return *liveSlot();
}

// Null when the suite is missing, the group is 0 (as findGroup gives for an unknown name) or the
// host refuses the item. The host's name joins group and text with a space: "Preferences" and
// "Sync" give "Preferences Sync", while the user sees only "Sync".
std::shared_ptr<MenuItemRecord> addItem(MenuHandle group, const std::string& groupName,
                                        const std::string& text, const Callback& callback)
{
    auto* suite = menuSuite();
    if (suite == nullptr || group == 0)
    {
        return nullptr;
    }
    auto record = std::make_shared<MenuItemRecord>();
    record->callback.set(callback);
    record->item = suite->addItem(group, groupName + " " + text, text);
    if (record->item == 0)
    {
        return nullptr;
    }
    // Assignment, so a handle the host hands out again replaces the earlier entry.
    liveItems()[record->item] = record;
    return record;
}
} // namespace

void dispatch::releaseMenuRegistry()
{
    // Items made before this call are not in the map the next liveItems() call creates, so
    // choosing them returns false.
    delete liveSlot();
    liveSlot() = nullptr;
}

bool dispatch::menuChoice(uint64_t item)
{
    auto it = liveItems().find(item);
    if (it == liveItems().end())
    {
        return false;
    }
    // The locked pointer keeps the record alive for the rest of the call even if the callback
    // releases the last handle.
    std::shared_ptr<MenuItemRecord> held = it->second.lock();
    if (!held)
    {
        // Prunes the entry once its record's last handle is gone, so dead handles do not pile up
        // in the map.
        liveItems().erase(it);
        return false;
    }
    // A copy, so the callback may remove its own item.
    CallbackSlot callback = held->callback;
    callback();
    return true;
}

// Leaves record_ null on any failure. For a non-plain group it first adds an opening item to the
// parent, named like addItem's items, and ties the new group to it; reservedA and reservedB are
// ignored.
MenuGroup::MenuGroup(BuiltinMenuGroup parent, const std::string& name, int32_t options, bool plainGroup,
                     int32_t /*reservedA*/, int32_t /*reservedB*/)
{
    auto* suite = menuSuite();
    if (suite == nullptr)
    {
        return;
    }
    MenuHandle opener = 0;
    if (!plainGroup)
    {
        const MenuHandle parentGroup = suite->findGroup(builtinName(parent));
        if (parentGroup == 0)
        {
            return;
        }
        opener = suite->addItem(parentGroup, std::string(builtinName(parent)) + " " + name, name);
        if (opener == 0)
        {
            return;
        }
    }
    const MenuHandle group = suite->addGroup(name, opener, options);
    if (group == 0)
    {
        // Takes the opener back so a failed construction leaves no stray item in the parent menu.
        if (opener != 0)
        {
            suite->removeItem(opener);
        }
        return;
    }
    record_ = std::make_shared<MenuGroupRecord>(MenuGroupRecord{group, opener});
}

// Only the group is checked with the host; itemHandle is stored as given.
MenuGroup MenuGroup::fromHandles(MenuHandle groupHandle, MenuHandle itemHandle)
{
    MenuGroup found;
    auto* suite = menuSuite();
    if (suite != nullptr && suite->groupExists(groupHandle))
    {
        found.record_ = std::make_shared<MenuGroupRecord>(MenuGroupRecord{groupHandle, itemHandle});
    }
    return found;
}

bool MenuGroup::isEmpty() const
{
    auto* suite = menuSuite();
    return record_ == nullptr || suite == nullptr || !suite->groupExists(record_->group);
}

bool MenuGroup::isNull() const
{
    // isEmpty runs first, so record_ and the suite are non-null when groupOpener is asked.
    return isEmpty() || menuSuite()->groupOpener(record_->group) == 0;
}

std::string MenuGroup::name() const
{
    return isNull() ? std::string() : menuSuite()->itemText(record_->item);
}

MenuHandle MenuGroup::groupHandle() const
{
    return record_ != nullptr ? record_->group : 0;
}

MenuHandle MenuGroup::itemHandle() const
{
    return record_ != nullptr ? record_->item : 0;
}

bool MenuGroup::remove()
{
    if (isEmpty())
    {
        return false;
    }
    const bool removed = menuSuite()->removeGroup(record_->group);
    // Zeroing the shared record empties every copy at once; their handles then read 0.
    record_->group = 0;
    record_->item = 0;
    return removed;
}

MenuItem::MenuItem(const MenuGroup& group, const std::string& text, const Callback& callback)
{
    if (!group.isEmpty())
    {
        // For a group with no opener, name() is empty, so the host's item name starts with a
        // space.
        record_ = addItem(group.groupHandle(), group.name(), text, callback);
    }
}

MenuItem::MenuItem(BuiltinMenuGroup group, const std::string& text, const Callback& callback)
{
    if (auto* suite = menuSuite(); suite != nullptr)
    {
        record_ = addItem(suite->findGroup(builtinName(group)), builtinName(group), text, callback);
    }
}

bool MenuItem::isEmpty() const
{
    return record_ == nullptr || record_->item == 0;
}

MenuHandle MenuItem::handle() const
{
    return record_ != nullptr ? record_->item : 0;
}

std::string MenuItem::text() const
{
    return isEmpty() ? std::string() : menuSuite()->itemText(record_->item);
}

bool MenuItem::setChecked(bool checked)
{
    auto* suite = menuSuite();
    return !isEmpty() && suite != nullptr && suite->setItemChecked(record_->item, checked);
}

bool MenuItem::setEnabled(bool enabled)
{
    auto* suite = menuSuite();
    return !isEmpty() && suite != nullptr && suite->setItemEnabled(record_->item, enabled);
}

bool MenuItem::remove()
{
    auto* suite = menuSuite();
    if (isEmpty() || suite == nullptr)
    {
        return false;
    }
    const bool removed = suite->removeItem(record_->item);
    // Erasing the entry makes a later choice of this handle return false; clearing the shared
    // callback drops what it captured for every copy.
    liveItems().erase(record_->item);
    record_->item = 0;
    record_->callback.clear();
    return removed;
}

int32_t HostApp::menuGroupCount() const
{
    auto* suite = menuSuite();
    return suite != nullptr ? suite->groupCount() : 0;
}

MenuGroup* HostApp::menuGroupAt(int32_t index) const
{
    auto* suite = menuSuite();
    const MenuHandle group = suite != nullptr ? suite->groupAt(index) : 0;
    if (group == 0)
    {
        return nullptr;
    }
    // The caller owns the returned group and must delete it; the opener is looked up so name()
    // works on it.
    return new MenuGroup(MenuGroup::fromHandles(group, suite->groupOpener(group)));
}
} // namespace hdi::core
