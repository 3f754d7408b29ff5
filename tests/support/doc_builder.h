// A host with one open document for the tests that link the framework (see path_text.h).
#pragma once

#include "platform/core/document.h"
#include "platform/host/documents.h"
#include "tests/support/host_fixture.h"
#include "tests/support/path_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
// A host with one open document, and framework art objects for its art that go with the test.
class DocFixture : public HostFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    standin::Document& doc() { return *doc_; }
    standin::HostArt& path(const std::string& text, bool selected = true)
    {
        return addPath(*doc_, text, selected);
    }
    // New framework art objects for the host art (null stays null), deleted at the end of the test.
    std::vector<hdi::core::Art*> artsOf(const std::vector<standin::HostArt*>& arts);
    // A framework art object the test owns for the rest of the test.
    hdi::core::Art* keep(hdi::core::Art* art);

private:
    standin::Document* doc_ = nullptr;
    std::vector<std::unique_ptr<hdi::core::Art>> owned_;
};
} // namespace testsupport
