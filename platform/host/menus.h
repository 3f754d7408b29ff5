// The stand-in host's menus: groups with names, items with texts, check marks and enabled
// states, and the user choosing items. Offered to the framework as "Stand-in Menu Suite".
#pragma once

#include "platform/core/suites.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace standin
{
// The host's own group for the plug-ins' palettes (its Window menu).
inline constexpr const char* kToolPalettesMenuGroup = "Tool Palettes";

class Menus final : public standin_api::MenuSuite
{
public:
    using MenuHandle = standin_api::MenuHandle;

    // Makes the host's own groups.
    Menus();

    // ---- what the framework calls --------------------------------------------------------------
    int32_t groupCount() override;
    MenuHandle groupAt(int32_t index) override;
    MenuHandle findGroup(const std::string& name) override;
    bool groupExists(MenuHandle group) override;
    MenuHandle groupOpener(MenuHandle group) override;
    MenuHandle addItem(MenuHandle group, const std::string& itemName, const std::string& text) override;
    MenuHandle addGroup(const std::string& name, MenuHandle openingItem, int32_t options) override;
    std::string itemText(MenuHandle item) override;
    bool setItemChecked(MenuHandle item, bool checked) override;
    bool setItemEnabled(MenuHandle item, bool enabled) override;
    bool removeItem(MenuHandle item) override;
    bool removeGroup(MenuHandle group) override;

    // ---- what tests use --------------------------------------------------------------------------
    struct Item
    {
        MenuHandle handle = 0;
        MenuHandle group = 0;
        std::string name;
        std::string text;
        bool checked = false;
        bool enabled = true;
    };
    struct Group
    {
        MenuHandle handle = 0;
        std::string name;
        MenuHandle opener = 0;
        int32_t options = 0;
    };
    // Every group, in the order they were made.
    const std::vector<Group>& groups() const { return groups_; }
    // The items of the named group, in the order they were added.
    std::vector<Item> itemsIn(const std::string& groupName) const;
    // The user chooses the item with that text in the named group: the choice is delivered (to the
    // plug-in that made the item). False when there is no such item or it is greyed out.
    bool choose(const std::string& groupName, const std::string& text);
    // How a choice reaches the plug-ins; set by the host.
    void setDelivery(std::function<void(MenuHandle)> deliver) { deliver_ = std::move(deliver); }
    std::string dump() const;

private:
    const Group* groupByName(const std::string& name) const;
    std::vector<Group> groups_;
    std::map<MenuHandle, Item> items_;
    std::function<void(MenuHandle)> deliver_;
    MenuHandle next_ = 1;
};
} // namespace standin
