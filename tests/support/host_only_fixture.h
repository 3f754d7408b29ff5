// A fresh stand-in host under a temporary root for one test, with no framework attached: the host's
// own tests play the plug-in's side through the suites themselves.
#pragma once

#include "platform/host/host.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport
{
class HostOnlyFixture : public ::testing::Test
{
protected:
    void SetUp() override { host_ = std::make_unique<standin::Host>(root_.path() / "host"); }
    void TearDown() override { host_.reset(); }

    standin::Host& host() { return *host_; }
    const std::filesystem::path& root() const { return root_.path(); }

private:
    TempDir root_;
    std::unique_ptr<standin::Host> host_;
};

} // namespace testsupport
