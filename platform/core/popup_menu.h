// A popup menu of entries, one of them (or none) selected.
#pragma once

#include "platform/core/callback.h"
#include "platform/core/geometry.h"
#include "platform/core/widgets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hdi::core
{
// One entry: its id, the text the user sees, a pointer-sized value the framework keeps for the
// caller, and whether the user can pick it.
class ListEntry
{
public:
    ListEntry(const std::string& id, const std::string& text, std::intptr_t userData, bool enabled)
        : id_(id), text_(text), userData_(userData), enabled_(enabled)
    {
    }

    const std::string& id() const { return id_; }
    const std::string& text() const { return text_; }
    std::intptr_t userData() const { return userData_; }
    bool enabled() const { return enabled_; }

private:
    std::string id_;
    std::string text_;
    std::intptr_t userData_ = 0;
    bool enabled_ = true;
};

class PopupMenu : public Widget
{
public:
    PopupMenu() = default;
    // The entries in order; the entry whose id is initialID starts selected, and an empty id (or
    // one no entry has) selects none.
    PopupMenu(const Point& origin, const std::vector<ListEntry>& entries, const std::string& initialID,
              double width);

    std::vector<ListEntry> entries() const;
    // The selected entry's index; -1 when none is selected (and for an empty handle).
    int32_t currentIndex() const;
    // Selects the entry; an index below 0 or past the last entry returns false and changes nothing.
    bool setCurrentIndex(int32_t index);
    // Runs after the user picked an entry, with the new selection in place.
    bool setValueChangedCallback(const Callback& cb);
};
} // namespace hdi::core
