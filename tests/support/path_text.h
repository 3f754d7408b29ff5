// Paths from short text, and read-back of what the command left behind, on the host's art only.
//
// Path text: anchors "x,y", each optionally followed by "<x,y" (in handle) and ">x,y" (out
// handle) and "~" for a smooth anchor; a trailing "z" closes the path. A handle left out lies on
// its anchor: "0,0 100,3>120,3 102,80 1,78 z".
#pragma once

#include "platform/host/documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport
{
struct ParsedPath
{
    std::vector<standin_api::DocSegment> segments;
    bool closed = false;
};

// Throws std::invalid_argument on text it cannot read.
ParsedPath parsePath(const std::string& text);

// Adds the path to the document (selected unless asked otherwise).
standin::HostArt& addPath(standin::Document& doc, const std::string& text, bool selected = true);

// The tag's value or the dictionary entry; "<none>" when the art has none by that name.
std::string tagValue(const standin::HostArt& art, const std::string& name);
std::string tagType(const standin::HostArt& art, const std::string& name);
std::string dictionaryEntry(const standin::HostArt& art, const std::string& name);

// The art's path equals the expected text within the tolerance (anchors and handles), with the
// same closed and corner flags; on failure prints both paths and the running host's dump.
::testing::AssertionResult pathIs(const standin::HostArt& art, const std::string& expected,
                                  double tolerance = 1e-9);
} // namespace testsupport
