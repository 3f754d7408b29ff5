/*
 * Keeps a shared list of widget records and moves them together through the host's UI suite. The
 * group's origin is the smallest x and smallest y over the members' frames, and setOrigin adds one
 * offset to every frame. Members the host cannot report are skipped by origin and make setOrigin
 * return false.
 */
#include "platform/core/widget_group.h"

#include "platform/core/widget_record.h"

#include <algorithm>
#include <vector>

namespace hdi::core
{
struct WidgetGroupRecord
{
    std::vector<std::shared_ptr<WidgetRecord>> members;
};

WidgetGroup::WidgetGroup() : record_(std::make_shared<WidgetGroupRecord>()) {}

bool WidgetGroup::addWidget(const Widget& widget)
{
    if (!widget.record_)
    {
        return false;
    }
    auto& members = record_->members;
    // Record pointers are compared, so two handles on one widget count as one member.
    if (std::find(members.begin(), members.end(), widget.record_) == members.end())
    {
        members.push_back(widget.record_);
    }
    return true;
}

Point WidgetGroup::origin() const
{
    auto* s = uiSuite();
    bool any = false;
    Point o;
    for (const auto& member : record_->members)
    {
        standin_api::UIFrame f;
        if (s == nullptr || member->id == 0 || !s->frame(member->id, f))
        {
            continue;
        }
        // The first readable frame seeds the point and later ones only lower it: frames at (10,30)
        // and (20,5) give (10,5).
        o = any ? Point(std::min(o.x, f.x), std::min(o.y, f.y)) : Point(f.x, f.y);
        any = true;
    }
    return o;
}

bool WidgetGroup::setOrigin(const Point& origin)
{
    const Point from = this->origin();
    // One offset for all members: origin (10,5) moved to (0,0) shifts every frame by (-10,-5).
    const double dx = origin.x - from.x;
    const double dy = origin.y - from.y;
    auto* s = uiSuite();
    bool all = true;
    for (const auto& member : record_->members)
    {
        standin_api::UIFrame f;
        if (s == nullptr || member->id == 0 || !s->frame(member->id, f))
        {
            all = false;
            continue;
        }
        f.x += dx;
        f.y += dy;
        all = s->setFrame(member->id, f) && all;
    }
    return all;
}
} // namespace hdi::core
