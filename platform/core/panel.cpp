/*
 * Builds host panels from a record shared by every Panel copy. The constructor hands the host a
 * spec with title, size, option bits and icon ids, and stores the id the host returns. addWidget
 * keeps each accepted widget's record, so its callbacks live as long as a handle on the panel
 * does. An id of 0 marks a panel the host never made or one destroyed, and every host call is
 * skipped for it.
 */
#include "platform/core/panel.h"

#include "platform/core/host_link.h"
#include "platform/core/widget_record.h"

#include <vector>

namespace hdi::core
{
namespace
{
// The framework's own icons behind the default ids, by position: a plain square, the same
// highlighted, the same dimmed.
constexpr std::array<const char*, 3> kDefaultIcons = {
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="23" height="23" viewBox="0 0 23 23">)"
    R"(<rect x="5.5" y="5.5" width="12" height="12" fill="none" stroke="#3c3c3c"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="23" height="23" viewBox="0 0 23 23">)"
    R"(<rect x="5.5" y="5.5" width="12" height="12" fill="#d0d0d0" stroke="#1c1c1c"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="23" height="23" viewBox="0 0 23 23">)"
    R"(<rect x="5.5" y="5.5" width="12" height="12" fill="none" stroke="#a0a0a0"/></svg>)",
};

// Once per host the framework is attached to, like the plug-in's own pictures.
void registerDefaultIcons(standin_api::UISuite& ui)
{
    // Remembers the attachment last registered for, so a new attachment registers the icons again
    // while further panels on the same one do not.
    static uint64_t registeredFor = 0;
    const uint64_t current = hostlink::attachment();
    if (current == registeredFor)
    {
        return;
    }
    registeredFor = current;
    for (std::size_t i = 0; i < kDefaultIcons.size(); ++i)
    {
        // These ids are ImageIDs::defaults, so a 0 in a panel's icon group points at these icons.
        ui.addPicture(ImageIDs::defaults[i], "svg", kDefaultIcons[i]);
    }
}
} // namespace

struct PanelRecord
{
    standin_api::UIHandle id = 0;
    std::string title;
    std::vector<std::shared_ptr<WidgetRecord>> widgets;
};

// For example, {7, 0, 9, 4, 5} gives {7, 2502, 9}: the 0 at position 1 takes defaults[1], and
// positions 3 and 4 are never read.
std::array<int32_t, 3> ImageIDs::used(const std::array<int32_t, 5>& group)
{
    std::array<int32_t, 3> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        out[i] = group[i] != 0 ? group[i] : defaults[i];
    }
    return out;
}

Panel::Panel(const std::string& title, const Size& size, bool option1, bool option2, const ImageIDs& icons)
    : record_(std::make_shared<PanelRecord>())
{
    record_->title = title;
    standin_api::UIPanelSpec spec;
    spec.title = title;
    spec.width = size.width;
    spec.height = size.height;
    // option1 is bit 1 and option2 is bit 2; both true give 3.
    spec.options = (option1 ? 1 : 0) | (option2 ? 2 : 0);
    spec.firstIcons = ImageIDs::used(icons.first);
    spec.secondIcons = ImageIDs::used(icons.second);
    // Without the suite the record keeps id 0, so the handle is not empty but every host call on
    // it is skipped.
    if (auto* s = uiSuiteWithEvents())
    {
        registerDefaultIcons(*s);
        record_->id = s->newPanel(spec);
    }
}

std::string Panel::title() const
{
    return record_ ? record_->title : std::string();
}

bool Panel::addWidget(const Widget& widget)
{
    auto* s = record_ && widget.record_ ? uiSuite() : nullptr;
    if (s == nullptr || record_->id == 0 || !s->addWidget(record_->id, widget.record_->id))
    {
        return false;
    }
    // Kept only after the host accepted the widget, so a refused widget is not held by the panel.
    record_->widgets.push_back(widget.record_);
    return true;
}

bool Panel::visible() const
{
    auto* s = record_ && record_->id != 0 ? uiSuite() : nullptr;
    return s != nullptr && s->panelShown(record_->id);
}

void Panel::show(bool shown)
{
    auto* s = record_ && record_->id != 0 ? uiSuite() : nullptr;
    if (s != nullptr)
    {
        s->showPanel(record_->id, shown);
    }
}

void Panel::destroy()
{
    auto* s = record_ && record_->id != 0 ? uiSuite() : nullptr;
    if (s != nullptr)
    {
        s->destroyPanel(record_->id);
    }
    if (record_)
    {
        // Zeroed even without a suite, so later calls treat the panel as destroyed; the widget
        // records stay held.
        record_->id = 0;
    }
}
} // namespace hdi::core
