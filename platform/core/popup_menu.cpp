/*
 * Builds a popup-menu widget of fixed height, keeps the caller's entries in the widget's shared
 * record and hands them to the host as id, text and enabled; userData stays on the framework side.
 * The selection is read from and written to the host by index.
 */
#include "platform/core/popup_menu.h"

#include "platform/core/widget_record.h"

namespace hdi::core
{
namespace
{
// The platform's popup height; the caller sets only origin and width.
constexpr double kPopupHeight = 22.0;
} // namespace

PopupMenu::PopupMenu(const Point& origin, const std::vector<ListEntry>& entries, const std::string& initialID,
                     double width)
    : Widget(make(standin_api::kWidgetPopupMenu, Rect(origin, Size(width, kPopupHeight)), std::string()))
{
    record_->entries = entries;
    auto* s = uiSuite();
    if (s == nullptr || record_->id == 0)
    {
        return;
    }
    std::vector<standin_api::UIListEntry> forHost;
    forHost.reserve(entries.size());
    for (const ListEntry& e : entries)
    {
        forHost.push_back(standin_api::UIListEntry{e.id(), e.text(), e.enabled()});
    }
    s->setEntries(record_->id, forHost);
    if (initialID.empty())
    {
        return;
    }
    // The first entry with a matching id is selected; with no match no index is set.
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].id() == initialID)
        {
            s->setSelectedIndex(record_->id, static_cast<int32_t>(i));
            return;
        }
    }
}

std::vector<ListEntry> PopupMenu::entries() const
{
    return record_ ? record_->entries : std::vector<ListEntry>();
}

int32_t PopupMenu::currentIndex() const
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s == nullptr ? -1 : s->selectedIndex(record_->id);
}

bool PopupMenu::setCurrentIndex(int32_t index)
{
    auto* s = record_ ? uiSuite() : nullptr;
    // Checked against the stored entries: with three entries, index 3 returns false without asking
    // the host.
    if (s == nullptr || index < 0 || static_cast<std::size_t>(index) >= record_->entries.size())
    {
        return false;
    }
    return s->setSelectedIndex(record_->id, index);
}

bool PopupMenu::setValueChangedCallback(const Callback& cb)
{
    if (!record_)
    {
        return false;
    }
    // Stored in the record all copies share, so setting it through any copy replaces the one
    // callback.
    record_->changed.set(cb);
    return true;
}
} // namespace hdi::core
