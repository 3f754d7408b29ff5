/*
 * Implements widget and modal dialog handles over the host's UI suite and routes the host's widget
 * events back to plug-in callbacks. Widget::make asks the host for a widget and registers its
 * record in the router by weak reference; dispatch::widgetEvent looks the handle up and runs the
 * click, changing or changed slot. Each accessor fetches the suite anew and returns false, 0 or an
 * empty value for an empty handle or without a host. A record's destructor removes its entry and
 * releases the host widget, while a dialog holds the records of its added widgets.
 */
#include "platform/core/widgets.h"

#include "platform/core/dispatch.h"
#include "platform/core/host_link.h"
#include "platform/core/pictures.h"
#include "platform/core/widget_record.h"

#include <map>
#include <vector>

namespace hdi::core
{
using standin_api::UIEvent;
using standin_api::UIFrame;
using standin_api::UIHandle;

namespace
{
// Heights the platform gives its controls; the caller sets only origin and width.
constexpr double kLabelHeight = 17.0;
constexpr double kCheckboxHeight = 18.0;
constexpr double kFieldHeight = 22.0;
constexpr double kButtonHeight = 22.0;

// Routes the host's widget events to the callbacks kept in the widget records.
class EventRouter
{
public:
    // False when the handle is not registered or its record is already gone; true once a callback
    // slot has been run.
    bool widgetEvent(UIHandle widget, UIEvent event);
    // Weak references, so the router never keeps a widget alive; each record's destructor erases
    // its own entry.
    std::map<UIHandle, std::weak_ptr<WidgetRecord>> live;
};

// Never destroyed: widget records held by static objects may outlive any static router.
EventRouter*& routerSlot()
{
    static EventRouter* r = nullptr;
    return r;
}

EventRouter& router()
{
    if (routerSlot() == nullptr)
    {
        // Created on first use, and again after releaseWidgetRegistry if a record dies later,
        // since its destructor calls router().
        routerSlot() = new EventRouter();
    }
    return *routerSlot();
}

UIFrame toFrame(const Rect& r)
{
    return UIFrame{r.x(), r.y(), r.width(), r.height()};
}
} // namespace

standin_api::UISuite* uiSuite()
{
    return hostlink::suite<standin_api::UISuite>(standin_api::kUISuite, standin_api::kUISuiteVersion);
}

standin_api::UISuite* uiSuiteWithEvents()
{
    standin_api::UISuite* s = uiSuite();
    if (s != nullptr)
    {
        // Image labels and panel icons name the plug-in's pictures, so the host learns them first.
        registerPluginPictures();
    }
    return s;
}

WidgetRecord::~WidgetRecord()
{
    // Erased whether or not the host ever made the widget; erasing an absent key does nothing.
    router().live.erase(id);
    if (id != 0)
    {
        if (auto* s = uiSuite())
        {
            s->releaseWidget(id);
        }
    }
}

struct DialogRecord
{
    UIHandle id = 0;
    std::string title;
    std::vector<std::shared_ptr<WidgetRecord>> widgets;
};

bool EventRouter::widgetEvent(UIHandle widget, UIEvent event)
{
    auto it = live.find(widget);
    if (it == live.end())
    {
        return false;
    }
    // Held for the whole call, so a callback may drop the last handle on its own widget.
    std::shared_ptr<WidgetRecord> record = it->second.lock();
    if (!record)
    {
        return false;
    }
    // A copy, so a callback may replace its own slot.
    CallbackSlot slot = event == UIEvent::click           ? record->click
                        : event == UIEvent::valueChanging ? record->changing
                                                          : record->changed;
    slot();
    return true;
}

void dispatch::releaseWidgetRegistry()
{
    // Deleting the router drops only weak references; records still alive keep their host widgets,
    // and a later router() call builds a fresh, empty router.
    delete routerSlot();
    routerSlot() = nullptr;
}

bool dispatch::widgetEvent(uint64_t widget, int32_t event)
{
    // The host's event number becomes a UIEvent as is; a value that is neither click nor
    // valueChanging runs the changed slot.
    return router().widgetEvent(widget, static_cast<UIEvent>(event));
}

// ---- Widget -------------------------------------------------------------------------------------

std::shared_ptr<WidgetRecord> Widget::make(const char* kind, const Rect& frame, const std::string& text)
{
    // The record exists even without a host, so the handle is not empty; its id then stays 0 and
    // it is never registered for events.
    auto record = std::make_shared<WidgetRecord>();
    if (auto* s = uiSuiteWithEvents())
    {
        record->id = s->newWidget(kind, toFrame(frame), text);
        // Stored as a weak reference; the record returned here is what keeps the widget alive.
        router().live[record->id] = record;
    }
    return record;
}

std::string Widget::text() const
{
    // The record is tested first so an empty handle never dereferences record_; the same guard
    // opens every accessor below.
    auto* s = record_ ? uiSuite() : nullptr;
    return s == nullptr ? std::string() : s->text(record_->id);
}

bool Widget::setText(const std::string& text)
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->setText(record_->id, text);
}

bool Widget::enabled() const
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->enabled(record_->id);
}

bool Widget::setEnabled(bool enabled)
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->setEnabled(record_->id, enabled);
}

bool Widget::focus()
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->focus(record_->id);
}

bool Widget::unfocus()
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->unfocus(record_->id);
}

Rect Widget::frame() const
{
    auto* s = record_ ? uiSuite() : nullptr;
    UIFrame f;
    if (s == nullptr || !s->frame(record_->id, f))
    {
        // An empty Rect when the handle is empty, there is no host, or the host cannot report the
        // frame.
        return Rect();
    }
    return Rect(f.x, f.y, f.width, f.height);
}

bool Widget::setHeight(double height)
{
    auto* s = record_ ? uiSuite() : nullptr;
    UIFrame f;
    if (s == nullptr || !s->frame(record_->id, f))
    {
        return false;
    }
    // Only the height changes; origin and width are kept from the host's current frame.
    f.height = height;
    return s->setFrame(record_->id, f);
}

bool Widget::setToolTip(const std::string& tip)
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->setToolTip(record_->id, tip);
}

bool Widget::setAttribute(const char* name, int32_t value)
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->setAttribute(record_->id, name, value);
}

bool Widget::setClick(const Callback& cb)
{
    if (!record_)
    {
        return false;
    }
    // Stored in the shared record, so every copy of the handle sees the new callback and the
    // router finds it through the record.
    record_->click.set(cb);
    return true;
}

// ---- the widgets ----------------------------------------------------------------------------------

Label::Label(const Point& origin, const std::string& text, double width)
    : Widget(make(standin_api::kWidgetLabel, Rect(origin, Size(width, kLabelHeight)), text))
{
}

Label::Label(const Rect& frame, const ImageWithRolloverIDs& ids)
    : Widget(make(standin_api::kWidgetImageLabel, frame, std::string()))
{
    // Set after the widget is made; a failure leaves the image unset and is not reported to the
    // caller.
    setAttribute(standin_api::kAttrImage, ids.normal);
    setAttribute(standin_api::kAttrRolloverImage, ids.rollover);
}

bool Label::setBold(bool bold)
{
    return setAttribute(standin_api::kAttrBold, bold ? 1 : 0);
}

Checkbox::Checkbox(const Point& origin, const std::string& title, int32_t state, double width)
    : Widget(make(standin_api::kWidgetCheckbox, Rect(origin, Size(width, kCheckboxHeight)), title))
{
    // The state goes through setState after creation, since make passes only the kind, frame and
    // title.
    setState(state);
}

int32_t Checkbox::state() const
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s == nullptr ? 0 : s->state(record_->id);
}

bool Checkbox::setState(int32_t state)
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->setState(record_->id, state);
}

TextField::TextField(const Point& origin, const std::string& text, double width)
    : Widget(make(standin_api::kWidgetTextField, Rect(origin, Size(width, kFieldHeight)), text))
{
}

bool TextField::setAlignment(int32_t alignment)
{
    return setAttribute(standin_api::kAttrAlignment, alignment);
}

bool TextField::setValueChangedCallback(const Callback& cb)
{
    if (!record_)
    {
        return false;
    }
    record_->changed.set(cb);
    return true;
}

bool TextField::setValueChangingCallback(const Callback& cb)
{
    if (!record_)
    {
        return false;
    }
    record_->changing.set(cb);
    return true;
}

std::string TextField::lastKeyText() const
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s == nullptr ? std::string() : s->lastKeyText(record_->id);
}

Button::Button(const Point& origin, const std::string& title, double width)
    : Widget(make(standin_api::kWidgetButton, Rect(origin, Size(width, kButtonHeight)), title))
{
}

bool Button::setType(int32_t type)
{
    return setAttribute(standin_api::kAttrButtonType, type);
}

// ---- ModalDialog ----------------------------------------------------------------------------------

ModalDialog::ModalDialog(const std::string& title, const Size& size)
    : record_(std::make_shared<DialogRecord>())
{
    record_->title = title;
    if (auto* s = uiSuiteWithEvents())
    {
        // Without a host the id stays 0, which makes show return at once.
        record_->id = s->newDialog(title, size.width, size.height);
    }
}

std::string ModalDialog::title() const
{
    return record_ ? record_->title : std::string();
}

bool ModalDialog::addWidget(const Widget& widget)
{
    auto* s = record_ && widget.record_ ? uiSuite() : nullptr;
    // The host must accept the widget before the dialog takes a reference to its record.
    if (s == nullptr || !s->addWidget(record_->id, widget.record_->id))
    {
        return false;
    }
    // Each successful call appends, so a widget added twice is held twice.
    record_->widgets.push_back(widget.record_);
    return true;
}

bool ModalDialog::setSize(const Size& size)
{
    auto* s = record_ ? uiSuite() : nullptr;
    return s != nullptr && s->setDialogSize(record_->id, size.width, size.height);
}

void ModalDialog::show()
{
    // Id 0 covers a dialog built without a host and one already destroyed.
    auto* s = record_ && record_->id != 0 ? uiSuiteWithEvents() : nullptr;
    if (s == nullptr)
    {
        return;
    }
    // Held for the run, so a callback may reassign or drop the handle that showed the dialog.
    std::shared_ptr<DialogRecord> keep = record_;
    s->runModal(keep->id);
}

void ModalDialog::dismiss()
{
    auto* s = record_ ? uiSuite() : nullptr;
    if (s != nullptr)
    {
        s->endModal(record_->id);
    }
}

void ModalDialog::destroy()
{
    auto* s = record_ ? uiSuite() : nullptr;
    if (s != nullptr && record_->id != 0)
    {
        s->destroyDialog(record_->id);
    }
    if (record_)
    {
        // Zeroed so later show and destroy calls do nothing; the widget records stay held by the
        // dialog record.
        record_->id = 0;
    }
}

int32_t currentModifierKeys()
{
    auto* s = uiSuite();
    // 0, no modifier bits, when there is no host.
    return s == nullptr ? 0 : s->modifierKeys();
}
} // namespace hdi::core
