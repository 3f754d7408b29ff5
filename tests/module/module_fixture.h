// A session of the stand-in host whose Plug-ins folder holds the freshly built module. Sessions of
// one test share a root, so a second session is the same user starting the host again.
#pragma once

#include "platform/host/documents.h"
#include "platform/host/session.h"
#include "tests/support/path_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace moduletest
{
inline const std::filesystem::path kModulePath = KESTRIN_MODULE_PATH;
// A stand-in plug-in that notes in the host's log which of its entry points the host calls.
inline const std::filesystem::path kRecorderPath = KESTRIN_RECORDER_PATH;
// A stand-in plug-in built from the framework that notes, as its library goes, whether the
// framework's registries still knew its menu item and button.
inline const std::filesystem::path kWitnessPath = KESTRIN_WITNESS_PATH;

class ModuleTest : public ::testing::Test
{
protected:
    // A new session (ending the one before) with the module copied into its Plug-ins folder, or
    // with the folder as the last session left it.
    standin::Session& newSession(int32_t majorVersion = 20, bool install = true);
    // newSession, then start.
    standin::Session& started(int32_t majorVersion = 20);
    standin::Session& session() { return *session_; }
    standin::Host& host() { return session_->host(); }
    void TearDown() override { session_.reset(); }

    std::filesystem::path preferencesFile() const;
    // The items of a host menu group as "text" or "text (checked, greyed)".
    std::vector<std::string> items(const std::string& group);

    testsupport::TempDir root_;

private:
    std::unique_ptr<standin::Session> session_;
};
} // namespace moduletest
