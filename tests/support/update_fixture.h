// A preferences object on a fresh stand-in host whose update server is a local HTTPS server, with
// the framework's clock fixed at 2026-03-10 12:00 UTC.
#pragma once

#include "base/qzBasePrefs.h"
#include "platform/core/date.h"
#include "platform/core/internet_get.h"
#include "tests/support/host_fixture.h"
#include "tests/support/https_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace updatetest
{
inline constexpr const char* kDialogTitle = "Update Kestrin";
inline constexpr const char* kVersionPath = "/check/currentversion.php?p=KSTN";
inline constexpr const char* kArchivePath = "/software/plugins/mac/Kestrin16-20Mac.zip";
inline const hdi::core::Date kToday(2026, 3, 10);

class UpdateFixture : public testsupport::HostFixture
{
protected:
    static void SetUpTestSuite() { server_ = new testsupport::HttpsServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        HostFixture::SetUp();
        server().reset();
        server().pointHostAt(host());
        host().setClock(int64_t{1773144000} * 1000000, 0);
        prefs = std::make_unique<qz::qzBasePrefs>();
    }

    void TearDown() override
    {
        settle();
        prefs.reset();
        EXPECT_TRUE(host().dialogs().unattended().empty()) << host().dump();
        HostFixture::TearDown();
    }

    // Post-start-up as the plug-in runs it, with these settings read.
    void buildDialog(int32_t days = 60, bool autoCheck = true)
    {
        prefs->checkFrequencyDays = days;
        prefs->autoCheck = autoCheck;
        prefs->postStartup();
    }

    // Runs the main thread until no request of the preferences object is in flight and every
    // worker has finished.
    void settle()
    {
        bool done = host().loop().runUntil(
            [this]
            {
                return (prefs == nullptr || prefs->pendingRequest == nullptr) &&
                       hdi::core::InternetGET::workersRunning() == 0;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(done) << "a request is still in flight\n" << host().dump();
    }

    static void answer(const std::string& path, const std::string& body, int status = 200)
    {
        testsupport::HttpsServer::Route route;
        route.status = status;
        route.body = body;
        server().setRoute(path, route);
    }

    static testsupport::HttpsServer& server() { return *server_; }

    std::unique_ptr<qz::qzBasePrefs> prefs;

private:
    static inline testsupport::HttpsServer* server_ = nullptr;
};
} // namespace updatetest
