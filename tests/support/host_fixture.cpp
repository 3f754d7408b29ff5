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
