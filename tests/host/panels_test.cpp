/*
 * Drives the host's UI suite the way a plug-in would. SetUp acquires the suite, registers a
 * plug-in entry that forwards widget events to a RecordingSink through the global gRecorder, and
 * builds a shown panel "P" holding a two-entry popup. The tests pick entries through the host's
 * own panels view, change selections and entries through the suite, place widgets in windows, move
 * focus and destroy the panel. They check both the suite's answers and the host dump. TearDown
 * clears gRecorder before releasing the suite, so the entry answers unimplemented once no sink
 * exists.
 */
#include "tests/support/host_only_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using standin_api::UIEvent;
using standin_api::UIHandle;

namespace
{
// Stands where a plug-in would: records each event with the popup's selection at that moment.
class RecordingSink
{
public:
    explicit RecordingSink(standin_api::UISuite& ui) : ui_(ui) {}
    void widgetEvent(UIHandle widget, UIEvent event)
    {
        // Reads the selection back through the suite while the event is being handled, so each
        // record shows what a plug-in would see at that moment.
        seen.push_back(std::to_string(static_cast<int>(event)) + " selected " +
                       std::to_string(ui_.selectedIndex(widget)));
    }
    std::vector<std::string> seen;

private:
    standin_api::UISuite& ui_;
};

// Global because the plug-in entry is a plain function with no context pointer; null means no test
// is recording.
RecordingSink* gRecorder = nullptr;

// The recording plug-in's entry: it takes every widget event.
SPErr recordEvent(const char* caller, const char* selector, void* message)
{
    // Any other caller or selector, or a missing recorder, answers unimplemented, so only widget
    // events are taken.
    if (gRecorder == nullptr || std::strcmp(caller, kUICaller) != 0 ||
        std::strcmp(selector, kUIWidgetEventSelector) != 0)
    {
        return kSPUnimplementedError;
    }
    auto* event = static_cast<UIWidgetMessage*>(message);
    gRecorder->widgetEvent(event->widget, static_cast<UIEvent>(event->event));
    return kSPNoError;
}

class HostPanelsTest : public testsupport::HostOnlyFixture
{
protected:
    void SetUp() override
    {
        HostOnlyFixture::SetUp();
        const void* offered = nullptr;
        ASSERT_EQ(host().acquire(standin_api::kUISuite, standin_api::kUISuiteVersion, &offered), kSPNoError);
        ui = static_cast<standin_api::UISuite*>(const_cast<void*>(offered));
        sink = std::make_unique<RecordingSink>(*ui);
        gRecorder = sink.get();
        host().addPlugin("Recorder", &recordEvent);
        standin_api::UIPanelSpec spec;
        spec.title = "P";
        spec.width = 240;
        spec.height = 56;
        panel = ui->newPanel(spec);
        popup = ui->newWidget(standin_api::kWidgetPopupMenu, {8, 22, 174, 22}, "");
        // Two entries, labelled "A" and "B", at indices 0 and 1.
        ui->setEntries(popup, {{"a", "A", true}, {"b", "B", true}});
        ASSERT_TRUE(ui->addWidget(panel, popup));
        ui->showPanel(panel, true);
    }

    void TearDown() override
    {
        gRecorder = nullptr;
        host().release(standin_api::kUISuite, standin_api::kUISuiteVersion);
        HostOnlyFixture::TearDown();
    }

    standin_api::UISuite* ui = nullptr;
    std::unique_ptr<RecordingSink> sink;
    UIHandle panel = 0;
    UIHandle popup = 0;
};

TEST_F(HostPanelsTest, OnlyTheCurrentVersionOfTheSuiteIsOffered)
{
    const void* old = nullptr;
    EXPECT_EQ(host().acquire(standin_api::kUISuite, 1, &old), kSPSuiteNotFound);
}

TEST_F(HostPanelsTest, PickChangesTheSelectionBeforeTheEventGoesOut)
{
    // pick finds the entry by its label "B" and pickAt by index 0. Each sets the selection before
    // sending valueChanged, so the sink records selections 1 and then 0.
    EXPECT_TRUE(host().panels().pick("P", "B"));
    EXPECT_TRUE(host().panels().pickAt("P", 0));
    const std::string changed = std::to_string(static_cast<int>(UIEvent::valueChanged));
    EXPECT_EQ(sink->seen, (std::vector<std::string>{changed + " selected 1", changed + " selected 0"}))
        << host().dump();
    EXPECT_NE(host().dump().find("now \"A\""), std::string::npos) << host().dump();
}

TEST_F(HostPanelsTest, SelectionRules)
{
    UIHandle label = ui->newWidget(standin_api::kWidgetLabel, {0, 0, 10, 10}, "L");
    // The steps run in order, each checking the selection it leaves behind: refused calls keep the
    // previous index 1, and giving the popup new entries resets it to -1.
    const struct
    {
        const char* name;
        std::function<bool()> call;
        bool result;
        int32_t selectedAfter;
    } steps[] = {
        {"select second", [&] { return ui->setSelectedIndex(popup, 1); }, true, 1},
        {"below zero", [&] { return ui->setSelectedIndex(popup, -1); }, false, 1},
        {"past the last", [&] { return ui->setSelectedIndex(popup, 2); }, false, 1},
        {"entries on a label",
         [&] {
             return ui->setEntries(label, {{"x", "X", true}});
         },
         false, 1},
        {"new entries select none",
         [&] {
             return ui->setEntries(popup, {{"c", "C", true}});
         },
         true, -1},
        {"unknown popup", [&] { return ui->setSelectedIndex(0, 0); }, false, -1},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.call(), s.result);
        EXPECT_EQ(ui->selectedIndex(popup), s.selectedAfter);
    }
    // A label has no selection, so it reports -1.
    EXPECT_EQ(ui->selectedIndex(label), -1);
}

TEST_F(HostPanelsTest, AWidgetGoesIntoOneWindowOnly)
{
    UIHandle dialog = ui->newDialog("D", 100, 100);
    // The popup already sits in panel P, so adding it to the dialog, or to P again, is refused.
    EXPECT_FALSE(ui->addWidget(dialog, popup));
    EXPECT_FALSE(ui->addWidget(panel, popup));
    UIHandle button = ui->newWidget(standin_api::kWidgetButton, {0, 0, 10, 10}, "B");
    // A handle that names no window is refused.
    EXPECT_FALSE(ui->addWidget(12345678, button));
    EXPECT_TRUE(ui->addWidget(dialog, button));
    ui->releaseWidget(button);
    EXPECT_EQ(ui->text(button), "B") << "a placed widget outlives its release";
}

TEST_F(HostPanelsTest, FocusIsRecordedPerWindowAndShownInTheDump)
{
    UIHandle dialog = ui->newDialog("D", 100, 100);
    UIHandle field = ui->newWidget(standin_api::kWidgetTextField, {0, 0, 10, 10}, "F");
    ui->addWidget(dialog, field);
    // Focusing the dialog's field and then the panel's popup leaves both focused, because focus is
    // kept per window rather than once for the host.
    EXPECT_TRUE(ui->focus(field));
    EXPECT_TRUE(ui->focus(popup));
    ASSERT_NE(host().panels().find("P")->focused(), nullptr);
    EXPECT_EQ(host().panels().find("P")->focused()->handle, popup);
    EXPECT_TRUE(host().dialogs().find("D")->widget("F")->focused) << "each window keeps its own focus";
    // Unfocusing sets the panel's focused widget back to null.
    EXPECT_TRUE(ui->unfocus(popup));
    EXPECT_EQ(host().panels().find("P")->focused(), nullptr);
    const std::string dump = host().dump();
    EXPECT_NE(dump.find("panel \"P\" 240x56"), std::string::npos) << dump;
    EXPECT_NE(dump.find("SHOWN"), std::string::npos) << dump;
}

TEST_F(HostPanelsTest, PanelsComeAndGo)
{
    EXPECT_TRUE(ui->panelShown(panel));
    EXPECT_TRUE(ui->showPanel(panel, false));
    EXPECT_FALSE(ui->panelShown(panel));
    // After destroyPanel, showing the panel fails, it reads as not shown, and focusing its popup
    // fails; the host keeps the panel record, marked destroyed.
    ui->destroyPanel(panel);
    EXPECT_FALSE(ui->showPanel(panel, true));
    EXPECT_FALSE(ui->panelShown(panel));
    EXPECT_FALSE(ui->focus(popup));
    EXPECT_FALSE(ui->panelShown(0));
    ui->destroyPanel(0); // nothing happens
    EXPECT_TRUE(host().panels().find("P")->destroyed);
}
} // namespace
