/*
 * Checks the text form in which per-subpath art data (tags and dictionary entries) is written and
 * read back: entries shared by several subpaths written once, the older one-entry-per-subpath
 * list, text in no known form, and bytes that are not UTF-8. Each round-trip case compares
 * artDataText's output with an exact string, then reads it back through readArtData for the same
 * number of subpaths and expects the entries it started from.
 */
#include "platform/host/svg/art_data.h"

#include <gtest/gtest.h>

namespace
{
using standin::svg::artDataText;
using standin::svg::ArtEntry;
using standin::svg::readArtData;

// kTagged carries only a tag; kTurned carries the same tag key with another value plus a
// dictionary entry, so the two differ and need separate entries.
const ArtEntry kTagged{{{"RARevovEzurivoz", {"string", "0.00000000"}}}, {}};
const ArtEntry kTurned{{{"RARevovEzurivoz", {"string", "12.50000000"}}},
                       {{"RARevovEzurivoz", "12.50000000"}}};
const ArtEntry kNothing{};

struct RoundTrip
{
    const char* name;
    std::vector<ArtEntry> subpaths;
    const char* text; // as written
};

std::ostream& operator<<(std::ostream& out, const RoundTrip& c)
{
    return out << c.name;
}

class ArtDataRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(ArtDataRoundTrip, WrittenOnceWhereShared)
{
    const RoundTrip& c = GetParam();
    const std::string text = artDataText(c.subpaths);
    EXPECT_EQ(text, c.text);
    // Empty text means nothing was written at all, so there is nothing to read back.
    if (text.empty())
    {
        return;
    }
    std::vector<ArtEntry> read;
    // The reader is given the subpath count; the expected strings show why, since the shared form
    // holds one entry for all five subpaths.
    ASSERT_TRUE(readArtData(text, c.subpaths.size(), read)) << text;
    EXPECT_TRUE(read == c.subpaths) << text;
}

// In the last case the indices 0,1,0,2 map four subpaths onto three distinct entries, kTagged,
// kNothing and kTurned, in the order each first appears.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArtDataRoundTrip,
    ::testing::Values(
        RoundTrip{"NothingCarriedWritesNothing", {kNothing, kNothing}, ""},
        RoundTrip{"OneSubpath",
                  {kTagged},
                  R"({"tags":{"RARevovEzurivoz":{"type":"string","value":"0.00000000"}}})"},
        RoundTrip{"EverySubpathAlikeIsOneEntry", std::vector<ArtEntry>(5, kTagged),
                  R"({"tags":{"RARevovEzurivoz":{"type":"string","value":"0.00000000"}}})"},
        RoundTrip{"DifferentSubpathsNameTheirEntries",
                  {kTagged, kNothing, kTagged, kTurned},
                  R"({"entries":[{"tags":{"RARevovEzurivoz":{"type":"string","value":"0.00000000"}}},{},)"
                  R"({"dictionary":{"RARevovEzurivoz":"12.50000000"},"tags":{"RARevovEzurivoz":)"
                  R"({"type":"string","value":"12.50000000"}}}],"subpaths":[0,1,0,2]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files written before the compact forms keep one entry per subpath, maybe fewer than the subpaths.
TEST(ArtData, TheOlderOneEntryPerSubpathFormStillReads)
{
    // Three entries for four subpaths: the fourth, with no entry of its own, reads as empty.
    std::vector<ArtEntry> read;
    ASSERT_TRUE(readArtData(R"([{"tags":{"t":{"type":"string","value":"1"}}},{},{"dictionary":{"k":"v"}}])",
                            4, read));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].tags.at("t").value, "1");
    EXPECT_TRUE(read[1].empty());
    EXPECT_EQ(read[2].dictionary.at("k"), "v");
    EXPECT_TRUE(read[3].empty());
}

TEST(ArtData, RefusesWhatIsInNoForm)
{
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"NotJson", "{"},
        {"AString", R"("tags")"},
        {"MoreEntriesThanSubpaths", R"([{},{},{}])"},
        {"MoreIndicesThanSubpaths", R"({"entries":[{}],"subpaths":[0,0,0]})"},
        {"AnIndexBeyondTheEntries", R"({"entries":[{}],"subpaths":[1]})"},
        {"ANegativeIndex", R"({"entries":[{}],"subpaths":[-1]})"},
        {"EntriesWithoutIndices", R"({"entries":[{}]})"},
        {"ATagWithoutItsType", R"({"tags":{"t":{"value":"1"}}})"},
        {"ADictionaryValueNotAString", R"({"dictionary":{"k":1}})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ArtEntry> read;
        // Each text is read against two subpaths, so three list entries or three indices are too
        // many.
        EXPECT_FALSE(readArtData(c.text, 2, read));
    }
}

// A value that is not UTF-8 is no reason to lose the drawing: it is written with U+FFFD in its place.
TEST(ArtData, AValueThatIsNotUtf8IsWrittenWithTheReplacementCharacter)
{
    // The byte 0xFF cannot appear in UTF-8; after the round trip the value reads as the a it began
    // with followed by the three bytes EF BF BD.
    const std::string text = artDataText({ArtEntry{{}, {{"k", "a\xFF"}}}});
    std::vector<ArtEntry> read;
    ASSERT_TRUE(readArtData(text, 1, read)) << text;
    EXPECT_EQ(read[0].dictionary.at("k"), "a\xEF\xBF\xBD");
}
} // namespace
