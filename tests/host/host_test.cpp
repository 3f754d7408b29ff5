#include "platform/host/host.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <limits>
#include <optional>
#include <sys/resource.h>

namespace
{
TEST(HostPrefsStore, WhatOneRunStoresIsThereAtTheNext)
{
    testsupport::TempDir root;
    {
        standin::Host first(root.path());
        first.putIntegerPref("Example", "runs", 2);
        first.putRealPref("odd\tprefix\\", "name\nwith breaks", 0.1);
        first.putRealPref("Example", "big", std::numeric_limits<double>::max());
    }
    standin::Host second(root.path());
    int32_t marker = 0;
    double real = 0.0;
    double big = 0.0;
    EXPECT_TRUE(second.getIntegerPref("Example", "runs", marker));
    EXPECT_TRUE(second.getRealPref("odd\tprefix\\", "name\nwith breaks", real));
    EXPECT_TRUE(second.getRealPref("Example", "big", big));
    EXPECT_EQ(marker, 2) << second.dump();
    EXPECT_EQ(real, 0.1);
    EXPECT_EQ(big, std::numeric_limits<double>::max());
    second.failPrefReads("Example", "runs");
    marker = 5;
    EXPECT_FALSE(second.getIntegerPref("Example", "runs", marker));
    EXPECT_EQ(marker, 5);
}

// Writes to files past `bytes` fail (with EFBIG, not SIGXFSZ) for the object's lifetime.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        ::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    sighandler_t signal_ = SIG_DFL;
};

// A save that fails half-way (a full disk, a run that dies) leaves the store as the last whole save
// left it, and no temporary file.
TEST(HostPrefsStore, ASaveThatFailsHalfWayKeepsWhatWasStored)
{
    testsupport::TempDir root;
    const std::filesystem::path store = root.path() / "host-preferences";
    std::string stored;
    {
        standin::Host host(root.path());
        ASSERT_TRUE(host.putIntegerPref("Example", "runs", 2));
        stored = testsupport::readFileBytes(store);
        bool saved = true;
        {
            const FileSizeLimit limit(stored.size());
            saved = host.putRealPref("", "constrain/angle", 30.0);
        }
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(testsupport::readFileBytes(store), stored);
    for (const auto& entry : std::filesystem::directory_iterator(root.path()))
    {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file left: " << entry.path();
    }
    standin::Host next(root.path());
    int32_t marker = 0;
    EXPECT_TRUE(next.getIntegerPref("Example", "runs", marker));
    EXPECT_EQ(marker, 2) << next.dump();
}

// A real in the store is read as an integer cut toward zero; one outside the integer's range (as a
// hand-edited store may hold) is the store's failure, never a wrapped or undefined value.
TEST(HostPrefsStore, ARealReadAsAnIntegerFitsOrFails)
{
    const struct
    {
        const char* stored;
        std::optional<int32_t> read;
    } cases[] = {
        {"2.9", 2},
        {"-2.9", -2},
        {"2147483647.9", 2147483647},
        {"-2147483648.9", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1e300", std::nullopt},
        {"-1e300", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        testsupport::TempDir root;
        std::ofstream(root.path() / "host-preferences") << "r\tExample\tvalue\t" << c.stored << "\n";
        standin::Host host(root.path());
        int32_t out = 7;
        const bool ok = host.getIntegerPref("Example", "value", out);
        EXPECT_EQ(ok, c.read.has_value()) << host.dump();
        EXPECT_EQ(out, c.read.value_or(7));
    }
}
} // namespace
