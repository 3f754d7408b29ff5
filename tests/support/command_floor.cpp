/*
 * Makes the host calls the squaring command makes for a mode on the current document, leaving each
 * path as it was. The selected paths are queried once, and their united bounds give the pivot.
 * Each path of two or more segments is turned by minus the axis, has every segment read and
 * written back in place, and is turned back. It then gets the axis text as a dictionary entry and
 * as a tag.
 */
#include "tests/support/command_floor.h"

#include "base/helpers.h"
#include "platform/core/document.h"
#include "platform/core/host_app.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
namespace
{
constexpr const char* kTagName = "RARevovEzurivoz";
} // namespace

void commandFloor(SquareMode mode, double dominantAxisDegrees)
{
    hdi::core::HostApp* app = hdi::core::HostApp::instance();
    if (app->documentCount() == 0)
    {
        // With no document only the count is asked, since nothing can be queried.
        return;
    }
    hdi::core::CurrentDocument* doc = app->currentDocument();
    const std::vector<hdi::core::MatchArtSpec> specs{hdi::core::MatchArtSpec(
        hdi::core::ArtTypePath, hdi::core::ArtAttrSelected, hdi::core::ArtAttrStateSet)};
    std::vector<hdi::core::Art*> arts = doc->matchingArt(specs);

    hdi::core::ArtboardPoint pivot;
    if (!arts.empty())
    {
        hdi::core::ArtboardRect united = arts.front()->bounds();
        for (size_t i = 1; i < arts.size(); ++i)
        {
            united = united.unionWith(arts[i]->bounds());
        }
        pivot = united.center();
    }

    std::vector<hdi::core::ArtboardSegPoint> segs;
    segs.reserve(1);
    hdi::core::Angle axis = hdi::core::Angle::zero();
    if (mode == PreferencesConstrainAngle)
    {
        axis.setValueInUnits(constrainAngle(), hdi::geo::Angle::Units_Degrees);
    }
    else if (mode == ObjectsDominantAxis)
    {
        for (hdi::core::Art* art : arts)
        {
            hdi::core::ArtPath* path = art->path();
            const bool closed = art->isClosedPath(path);
            const int16_t n = art->pathSegmentCount(path);
            if (n < 2)
            {
                continue;
            }
            // Reads only, starting from the last segment of a closed path or the first of an open
            // one, as the writing loop below does; the axis itself is given as
            // dominantAxisDegrees.
            art->readPathSegments(path, closed ? static_cast<int16_t>(n - 1) : 0, 1, segs);
            for (int16_t i = closed ? 0 : 1; i < n; ++i)
            {
                art->readPathSegments(path, i, 1, segs);
            }
        }
        axis.setValueInUnits(dominantAxisDegrees, hdi::geo::Angle::Units_Degrees);
    }
    const bool turns = mode == PreferencesConstrainAngle || mode == ObjectsDominantAxis;
    // Eight digits of the axis in radians, or of 0 when the mode does not turn; the same text goes
    // to the dictionary entry and to the tag.
    const std::string tag = numberToText(turns ? axis.asRadians() : 0.0, 8);
    std::vector<hdi::core::ArtboardSegPoint> asRead;

    for (hdi::core::Art* art : arts)
    {
        hdi::core::ArtPath* path = art->path();
        const int16_t n = art->pathSegmentCount(path);
        if (n < 2)
        {
            continue;
        }
        if (turns && axis.asRadians() != 0.0)
        {
            art->readPathSegments(path, 0, n, asRead);
        }
        if (turns)
        {
            art->rotate(hdi::core::Angle::zero() - axis, pivot, false);
        }
        const bool closed = art->isClosedPath(path);
        art->readPathSegments(path, closed ? static_cast<int16_t>(n - 1) : 0, 1, segs);
        hdi::core::ArtboardSegPoint previous = segs.front();
        // Each step writes the segment just read back to index i, then the one before it to i - 1,
        // or to n - 1 when i is 0. For a closed path of 4, previous starts as segment 3, so i = 0
        // writes 0 and 3, then 1 and 0, up to 3 and 2, each value as it was read.
        for (int16_t i = closed ? 0 : 1; i < n; ++i)
        {
            art->readPathSegments(path, i, 1, segs);
            const hdi::core::ArtboardSegPoint current = segs.front();
            art->writePathSegments(path, i, segs);
            segs.front() = previous;
            art->writePathSegments(path, i == 0 ? static_cast<int16_t>(n - 1) : static_cast<int16_t>(i - 1),
                                   segs);
            previous = current;
        }
        if (turns)
        {
            art->rotate(axis, pivot, false);
        }
        if (std::unique_ptr<hdi::core::ai::Dictionary> dict(art->dictionary()); dict != nullptr)
        {
            dict->setStringEntry(kTagName, tag);
        }
        const SPBasicSuite* basic = hdi::core::basicSuite();
        const void* suite = nullptr;
        // The tag suite is acquired and released once per art; when it cannot be had, the tag is
        // skipped.
        if (basic->AcquireSuite(kAITagSuite, kAITagSuiteVersion, &suite) == kSPNoError)
        {
            static_cast<const AITagSuite*>(suite)->SetTag(art->artHandle(), kTagName, "string", tag.c_str());
            basic->ReleaseSuite(kAITagSuite, kAITagSuiteVersion);
        }
    }
    for (hdi::core::Art* art : arts)
    {
        // The art objects the query returned are deleted here, after every host call that uses
        // them.
        delete art;
    }
}
} // namespace testsupport
