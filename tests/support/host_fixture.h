// A fresh stand-in host under a temporary root, attached to the framework for one test.
#pragma once

#include "platform/host/host.h"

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

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);
} // namespace testsupport
