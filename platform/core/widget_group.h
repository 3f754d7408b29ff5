// Widgets moved as one block. The group lives in the framework only, so a default-made group is a
// working group without members (not an empty handle); copies share it. It holds its members'
// records, so a widget stays a member after the caller's handle is gone.
#pragma once

#include "platform/core/geometry.h"
#include "platform/core/widgets.h"

#include <memory>

namespace hdi::core
{
struct WidgetGroupRecord;

class WidgetGroup
{
public:
    WidgetGroup();

    // The widget becomes a member; false for an empty handle. A member is kept once.
    bool addWidget(const Widget& widget);
    // The smallest x and the smallest y over the members' frames; (0, 0) without members.
    Point origin() const;
    // Moves every member by the difference between the point and the current origin; false when
    // the host could not move some member.
    bool setOrigin(const Point& origin);

private:
    std::shared_ptr<WidgetGroupRecord> record_;
};
} // namespace hdi::core
