// A floating panel of the host and the picture ids of its icons. Panel is a handle on one shared
// record (copying shares it; a default-constructed handle is empty and does nothing); the panel
// keeps the widgets added to it, with their callbacks, for as long as any handle on it lives.
#pragma once

#include "platform/core/geometry.h"
#include "platform/core/widgets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace hdi::core
{
struct PanelRecord;

// Two groups of five picture ids. The framework uses the first three of each group and puts its
// default in place of a 0: 2501, 2502 and 2503 by position.
class ImageIDs
{
public:
    static constexpr std::array<int32_t, 3> defaults = {2501, 2502, 2503};

    ImageIDs() = default;
    // The first three ids of each group; the other two of each stay 0.
    ImageIDs(int32_t first1, int32_t first2, int32_t first3, int32_t second1, int32_t second2,
             int32_t second3)
        : first{first1, first2, first3, 0, 0}, second{second1, second2, second3, 0, 0}
    {
    }
    ImageIDs(const std::array<int32_t, 5>& first, const std::array<int32_t, 5>& second)
        : first(first), second(second)
    {
    }
    bool operator==(const ImageIDs& rhs) const = default;

    // The three ids the framework uses from a group, defaults in place of 0.
    static std::array<int32_t, 3> used(const std::array<int32_t, 5>& group);

    std::array<int32_t, 5> first{};
    std::array<int32_t, 5> second{};
};

class Panel
{
public:
    Panel() = default;
    // A hidden panel with the title, size and icons. The two options are the framework's panel
    // booleans, handed to the host as they are.
    Panel(const std::string& title, const Size& size, bool option1, bool option2, const ImageIDs& icons);
    bool isEmpty() const { return record_ == nullptr; }

    std::string title() const;
    // The widget is placed in the panel at its own origin; the panel keeps it (and its callbacks).
    bool addWidget(const Widget& widget);
    // True while the panel is shown; false for an empty handle or a destroyed panel.
    bool visible() const;
    void show(bool shown);
    // Destroys the host's panel; the handle stays but does nothing more.
    void destroy();

private:
    std::shared_ptr<PanelRecord> record_;
};
} // namespace hdi::core
