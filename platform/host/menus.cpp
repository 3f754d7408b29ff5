/*
 * Keeps the host's menu model: named groups in creation order, and items in a map keyed by handle.
 * Groups and items take handles from one counter, so no item and group share a handle, and 0 means
 * none. The framework adds, edits and removes through the suite methods. Tests read itemsIn and
 * dump, and simulate the user with choose, which hands the chosen handle to the delivery callback
 * the host sets. Removing a group also removes its items and its opening item.
 */
#include "platform/host/menus.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace standin
{
Menus::Menus()
{
    // These four groups get handles 1 to 4, since next_ starts at 1 and no item exists yet.
    for (const char* name : {"About", "Preferences", "Objects Paths Popup", kToolPalettesMenuGroup})
    {
        addGroup(name, 0, 0);
    }
}

int32_t Menus::groupCount()
{
    return static_cast<int32_t>(groups_.size());
}

Menus::MenuHandle Menus::groupAt(int32_t index)
{
    // Any out-of-range index, negative ones included, gives 0.
    return index >= 0 && index < groupCount() ? groups_[static_cast<std::size_t>(index)].handle : 0;
}

const Menus::Group* Menus::groupByName(const std::string& name) const
{
    auto it = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.name == name; });
    return it == groups_.end() ? nullptr : &*it;
}

Menus::MenuHandle Menus::findGroup(const std::string& name)
{
    const Group* group = groupByName(name);
    return group != nullptr ? group->handle : 0;
}

bool Menus::groupExists(MenuHandle group)
{
    return group != 0 &&
           std::any_of(groups_.begin(), groups_.end(), [&](const Group& g) { return g.handle == group; });
}

Menus::MenuHandle Menus::groupOpener(MenuHandle group)
{
    for (const auto& g : groups_)
    {
        if (g.handle == group)
        {
            return g.opener;
        }
    }
    return 0;
}

Menus::MenuHandle Menus::addItem(MenuHandle group, const std::string& itemName, const std::string& text)
{
    if (!groupExists(group))
    {
        return 0;
    }
    const MenuHandle handle = next_++;
    items_[handle] = Item{handle, group, itemName, text, false, true};
    return handle;
}

Menus::MenuHandle Menus::addGroup(const std::string& name, MenuHandle openingItem, int32_t options)
{
    // Returns 0 for an empty or already used name, or for an opening item that is not a current
    // item. An openingItem of 0 makes a group with no opener.
    if (name.empty() || groupByName(name) != nullptr || (openingItem != 0 && items_.count(openingItem) == 0))
    {
        return 0;
    }
    const MenuHandle handle = next_++;
    groups_.push_back(Group{handle, name, openingItem, options});
    return handle;
}

std::string Menus::itemText(MenuHandle item)
{
    auto it = items_.find(item);
    return it == items_.end() ? std::string() : it->second.text;
}

bool Menus::setItemChecked(MenuHandle item, bool checked)
{
    auto it = items_.find(item);
    if (it == items_.end())
    {
        return false;
    }
    it->second.checked = checked;
    return true;
}

bool Menus::setItemEnabled(MenuHandle item, bool enabled)
{
    auto it = items_.find(item);
    if (it == items_.end())
    {
        return false;
    }
    it->second.enabled = enabled;
    return true;
}

bool Menus::removeItem(MenuHandle item)
{
    if (items_.erase(item) == 0)
    {
        return false;
    }
    // A group whose opening item went is no longer reachable from the menus.
    for (auto& g : groups_)
    {
        if (g.opener == item)
        {
            g.opener = 0;
        }
    }
    return true;
}

bool Menus::removeGroup(MenuHandle group)
{
    auto it = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.handle == group; });
    if (group == 0 || it == groups_.end())
    {
        return false;
    }
    const MenuHandle opener = it->opener;
    groups_.erase(it);
    // Only items of this group go; items in other groups keep their handles.
    std::erase_if(items_, [&](const auto& entry) { return entry.second.group == group; });
    if (opener != 0)
    {
        // The opener normally sits in another group, so the line above does not remove it.
        // removeItem also clears it as opener of any other group.
        removeItem(opener);
    }
    return true;
}

std::vector<Menus::Item> Menus::itemsIn(const std::string& groupName) const
{
    std::vector<Item> found;
    const Group* group = groupByName(groupName);
    // The map is ordered by handle and handles only grow, so this walk yields items in the order
    // they were added. An unknown group name yields an empty list.
    for (const auto& [handle, item] : items_)
    {
        if (group != nullptr && item.group == group->handle)
        {
            found.push_back(item);
        }
    }
    return found;
}

bool Menus::choose(const std::string& groupName, const std::string& text)
{
    for (const auto& item : itemsIn(groupName))
    {
        // The first item with that text decides. If it is greyed, the call fails even when a later
        // item has the same text.
        if (item.text == text)
        {
            if (!item.enabled)
            {
                return false;
            }
            if (deliver_)
            {
                deliver_(item.handle);
            }
            // The item counts as chosen even when no delivery callback is set.
            return true;
        }
    }
    return false;
}

std::string Menus::dump() const
{
    std::ostringstream out;
    out << "menus:\n";
    for (const auto& g : groups_)
    {
        out << "  group \"" << g.name << "\"";
        if (auto it = items_.find(g.opener); it != items_.end())
        {
            out << " opened by \"" << it->second.text << "\"";
        }
        out << "\n";
        for (const auto& item : itemsIn(g.name))
        {
            out << "    item \"" << item.text << "\" (" << item.name << ")"
                << (item.checked ? " checked" : "") << (item.enabled ? "" : " greyed") << "\n";
        }
    }
    return out.str();
}
} // namespace standin
