#include "tests/support/host_fixture.h"

#include "platform/core/dispatch.h"
#include "platform/core/host_link.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testsupport
{
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace
{
TempDir* gRoot = nullptr;
}

void HostFixture::SetUp()
{
    gRoot = new TempDir();
    root_ = gRoot->path();
    host_ = std::make_unique<standin::Host>(root_ / "host");
    hdi::core::hostlink::attach(host_->basicSuite());
    // The framework linked into the test takes the host's menu choices and widget events.
    host_->addPlugin("Tests", &hdi::core::routeMessage);
}

void HostFixture::TearDown()
{
    hdi::core::hostlink::detach();
    host_.reset();
    delete gRoot;
    gRoot = nullptr;
}
} // namespace testsupport
