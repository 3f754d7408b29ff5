// A fresh stand-in host under a temporary root, attached to the framework for one test.
#pragma once

#include "platform/host/host.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace testsupport
{
class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Host& host() { return *host_; }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::unique_ptr<standin::Host> host_;
};

} // namespace testsupport
