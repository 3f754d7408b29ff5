/*
 * Gives each test one open document on the host, and frees the framework art objects the test kept
 * before the host goes.
 */
#include "tests/support/doc_builder.h"

namespace testsupport
{
void DocFixture::SetUp()
{
    HostFixture::SetUp();
    doc_ = &host().documents().open("Untitled-1");
}

void DocFixture::TearDown()
{
    // Cleared first, while the host and its document still exist.
    owned_.clear();
    HostFixture::TearDown();
}

std::vector<hdi::core::Art*> DocFixture::artsOf(const std::vector<standin::HostArt*>& arts)
{
    std::vector<hdi::core::Art*> result;
    for (standin::HostArt* art : arts)
    {
        result.push_back(art != nullptr ? keep(new hdi::core::Art(art->handle())) : nullptr);
    }
    return result;
}

hdi::core::Art* DocFixture::keep(hdi::core::Art* art)
{
    owned_.emplace_back(art);
    return art;
}
} // namespace testsupport
