// A stand-in plug-in built from the framework and its entry, as Kestrin is, that holds a menu item
// and a button past the host's shutdown message. When the library goes, its last static object
// (made at start-up, so ended before the framework's own) asks the framework's registries for both
// and notes in the host's log whether they were still known: the host's notice of unloading, which
// comes before, must have freed them.
#include "platform/core/dispatch.h"
#include "platform/core/hooks.h"
#include "platform/core/host_link.h"
#include "platform/core/menus.h"
#include "platform/core/widget_record.h"
#include "platform/core/widgets.h"

#include <string>

namespace
{
class Witness
{
public:
    Witness()
        : basic_(hdi::core::hostlink::basicSuite()),
          item_(hdi::core::ToolPalettesMenuGroup, "Witness",
                hdi::core::__Callback<Witness>(this, &Witness::chosen)),
          button_(hdi::core::Point(0, 0), "Witness", 80)
    {
        button_.setClickCallback(hdi::core::__Callback<Witness>(this, &Witness::chosen));
    }

    ~Witness()
    {
        note(std::string("menu item ") +
             (hdi::core::dispatch::menuChoice(item_.handle()) ? "known" : "unknown"));
        note(std::string("button ") + (hdi::core::dispatch::widgetEvent(
                                           button_.id(), static_cast<int32_t>(standin_api::UIEvent::click))
                                           ? "known"
                                           : "unknown"));
    }

    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;

private:
    class IdButton : public hdi::core::Button
    {
    public:
        using Button::Button;
        uint64_t id() const { return record_ ? record_->id : 0; }
    };

    void chosen() { note("chosen"); }

    // Through the basic suite kept from start-up: the framework gives its suites back at shutdown,
    // and the stand-in host keeps its basic suite for its whole life.
    void note(const std::string& what) const
    {
        const void* suite = nullptr;
        if (basic_ == nullptr ||
            basic_->AcquireSuite(standin_api::kAppSuite, standin_api::kAppSuiteVersion, &suite) != kSPNoError)
        {
            return;
        }
        static_cast<standin_api::AppSuite*>(const_cast<void*>(suite))->writeLog("Witness: " + what);
        basic_->ReleaseSuite(standin_api::kAppSuite, standin_api::kAppSuiteVersion);
    }

    const SPBasicSuite* basic_;
    hdi::core::MenuItem item_;
    IdButton button_;
};
} // namespace

std::span<const hdi::core::PictureResource> hdi::core::pluginPictures()
{
    return {};
}

void pluginLoaded() {}

bool pluginSetup(hdi::core::Plugin* /*plugin*/)
{
    // Made on the first start-up message, long after the framework's load state: ended first.
    static Witness witness;
    return true;
}

void pluginDestroy() {}
