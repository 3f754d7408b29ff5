#include "squaring/squareSelectedPaths.h"

#include "base/helpers.h"
#include "platform/core/host_app.h"
#include "squaring/dominantAxisAngle.h"
#include "squaring/qzPrefs.h"
#include "squaring/walkSides.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace squaring
{
namespace
{
constexpr const char* kTagName = "RARevovEzurivoz";
constexpr const char* kTagType = "string";
constexpr double kLargest = std::numeric_limits<double>::max();
// Decimals of the angle a treated path is tagged with.
constexpr int16_t kTagPrecision = 8;

// A side's octant: 45 degrees wide, centred on the axes and the diagonals.
constexpr double kOctantDegrees = 45.0;
// Slopes (rise over run) that place a side in an octant without measuring its direction. The
// octant boundaries lie at the slopes tan 22.5 = 0.414 and tan 67.5 = 2.414; each threshold keeps
// clear of them, so rounding in the slope cannot place a side otherwise than its measured direction.
constexpr double kHorizontalUpTo = 0.4; // tan 21.8 degrees
constexpr double kDiagonalFrom = 0.43;  // tan 23.3 degrees
constexpr double kDiagonalTo = 2.3;     // tan 66.5 degrees
constexpr double kVerticalFrom = 2.5;   // tan 68.2 degrees

void collapseHandles(hdi::core::ArtboardSegPoint& seg, const hdi::core::ArtboardPoint& at)
{
    seg.p = at;
    seg.in = at;
    seg.out = at;
}

// The mean of two coordinates, also where their sum would overflow.
double mean(double a, double b)
{
    const double sum = a + b;
    return std::isfinite(sum) ? sum * 0.5 : a * 0.5 + b * 0.5;
}

// Moves P and Q onto one axis when the side between them lies within 22.5 degrees of it: the
// octant of its direction d in [0, 360] is (d + 22.5) / 45 truncated, 0, 4 and 8 horizontal, 2 and
// 6 vertical, the others diagonal.
void straightenSide(hdi::core::ArtboardPoint& p, hdi::core::ArtboardPoint& q)
{
    if (sameAnchor(p, q))
    {
        return;
    }
    const double run = std::fabs(q.x - p.x);
    const double rise = std::fabs(q.y - p.y);
    // Far from the octant boundaries the slope alone gives the octant the measured direction would:
    // measuring is the slow part. Near them, and for differences that overflow, the direction is
    // measured.
    if (run <= kLargest && rise <= kLargest)
    {
        if (rise <= kHorizontalUpTo * run)
        {
            p.y = q.y = mean(p.y, q.y);
            return;
        }
        if (rise >= kVerticalFrom * run)
        {
            p.x = q.x = mean(p.x, q.x);
            return;
        }
        if (rise >= kDiagonalFrom * run && rise <= kDiagonalTo * run)
        {
            return;
        }
    }
    double d = p.angleTo(q).asDegrees();
    if (d < 0.0)
    {
        d += 360.0;
    }
    // A side without a direction (a coordinate that is not a number) is left as it is.
    if (!(d >= 0.0 && d <= 360.0))
    {
        return;
    }
    switch (static_cast<int>((d + kOctantDegrees / 2) / kOctantDegrees))
    {
    case 0:
    case 4:
    case 8:
        p.y = q.y = mean(p.y, q.y);
        break;
    case 2:
    case 6:
        p.x = q.x = mean(p.x, q.x);
        break;
    default: // diagonal sides stay as they are
        break;
    }
}

// Straightens (unless only collapsing) and collapses one path, a segment at a time. False when
// the host gave no segment for an index inside the path; the sides after it are left alone.
bool squarePathSegments(hdi::core::Art& art, hdi::core::ArtPath* path, int16_t n, bool closed,
                        bool straighten, std::vector<hdi::core::ArtboardSegPoint>& segs)
{
    return walkSides(art, path, n, closed, segs,
                     [&](hdi::core::ArtboardSegPoint& previous, hdi::core::ArtboardSegPoint& current,
                         int16_t previousIndex, int16_t currentIndex)
                     {
                         hdi::core::ArtboardPoint p = previous.p;
                         hdi::core::ArtboardPoint q = current.p;
                         if (straighten)
                         {
                             straightenSide(p, q);
                         }
                         // segs holds the one segment just read: reuse it for both writes.
                         collapseHandles(current, q);
                         segs.front() = current;
                         art.writePathSegments(path, currentIndex, segs);

                         collapseHandles(previous, p);
                         segs.front() = previous;
                         art.writePathSegments(path, previousIndex, segs);
                     });
}

void tagPath(hdi::core::Art& art, const std::string& value)
{
    if (std::unique_ptr<hdi::core::ai::Dictionary> dict(art.dictionary()); dict != nullptr)
    {
        dict->setStringEntry(kTagName, value);
    }
    const SPBasicSuite* basic = hdi::core::basicSuite();
    const void* suite = nullptr;
    if (basic == nullptr || basic->AcquireSuite(kAITagSuite, kAITagSuiteVersion, &suite) != kSPNoError)
    {
        return;
    }
    if (suite != nullptr)
    {
        static_cast<const AITagSuite*>(suite)->SetTag(art.artHandle(), kTagName, kTagType, value.c_str());
    }
    basic->ReleaseSuite(kAITagSuite, kAITagSuiteVersion);
}

// The host's constrain angle as an axis. A value that is not a number of degrees counts as an
// unreadable one (0); one too large to hold in radians is first brought into one turn, which names
// the same direction.
hdi::core::Angle constrainAxis(double degrees)
{
    hdi::core::Angle axis = hdi::core::Angle::zero();
    if (!std::isfinite(degrees))
    {
        return axis;
    }
    axis.setValueInUnits(degrees, hdi::geo::Angle::Units_Degrees);
    if (!std::isfinite(axis.asRadians()))
    {
        axis.setValueInUnits(std::fmod(degrees, 360.0), hdi::geo::Angle::Units_Degrees);
    }
    return axis;
}

// Deletes the query's art objects however the run ends.
struct SelectionOwner
{
    std::vector<hdi::core::Art*>& arts;
    ~SelectionOwner()
    {
        for (hdi::core::Art* art : arts)
        {
            delete art;
        }
        arts.clear();
    }
};
} // namespace

void squareSelectedPaths(SquareMode mode)
{
    hdi::core::HostApp* app = hdi::core::HostApp::instance();
    if (app->documentCount() == 0)
    {
        return;
    }
    if (thePrefs != nullptr)
    {
        thePrefs->maybeAutoCheck();
    }

    std::vector<hdi::core::Art*> selection = selectedPaths();
    SelectionOwner owner{selection};
    const hdi::core::ArtboardPoint pivot = selectionCenter(selection);

    hdi::core::Angle axis = hdi::core::Angle::zero();
    if (mode == PreferencesConstrainAngle)
    {
        axis = constrainAxis(constrainAngle());
    }
    else if (mode == ObjectsDominantAxis)
    {
        axis.setValueInUnits(dominantAxisAngle(selection), hdi::geo::Angle::Units_Degrees);
    }
    const bool turns = mode == PreferencesConstrainAngle || mode == ObjectsDominantAxis;
    const bool straighten = mode != JustCollapseControlHandles;

    // Every treated path is tagged with the same angle: the axis, or 0 in the modes that do not turn.
    const std::string tag = numberToText(turns ? axis.asRadians() : 0.0, kTagPrecision);
    std::vector<hdi::core::ArtboardSegPoint> segs;
    segs.reserve(1);
    // The turns are no host call when the axis is 0: nothing then needs keeping.
    const bool turnsArt = turns && axis.asRadians() != 0.0;
    std::vector<hdi::core::ArtboardSegPoint> asRead;
    for (hdi::core::Art* art : selection)
    {
        if (art == nullptr || art->isEmpty())
        {
            continue;
        }
        hdi::core::ArtPath* path = art->path();
        const int16_t n = path != nullptr ? art->pathSegmentCount(path) : 0;
        if (n < 2)
        {
            continue;
        }
        // Kept as read, to be written back bit for bit should the host refuse to turn the path
        // back: a second turn back would leave it off by rounding. A path the host cannot read
        // whole is left alone.
        if (turnsArt && !art->readPathSegments(path, 0, n, asRead))
        {
            continue;
        }
        // A turn the host refuses (it would take the art off its canvas) leaves the path alone:
        // straightening it in the wrong frame would move the wrong sides.
        if (turns && !art->rotate(hdi::core::Angle::zero() - axis, pivot, false))
        {
            continue;
        }
        const bool closed = art->isClosedPath(path);
        const bool whole = squarePathSegments(*art, path, n, closed, straighten, segs);
        // Turned back even when the host failed a read, so the art is never left turned. A path
        // that fits the canvas turned may not fit once straightened and turned back: it is then
        // put back as it was read and left untagged, as when the first turn is refused.
        if (turns && !art->rotate(axis, pivot, false))
        {
            art->writePathSegments(path, 0, asRead);
            continue;
        }
        if (whole)
        {
            tagPath(*art, tag);
        }
    }
}

std::vector<hdi::core::Art*> selectedPaths()
{
    hdi::core::CurrentDocument* doc = hdi::core::HostApp::instance()->currentDocument();
    if (doc == nullptr)
    {
        return {};
    }
    const std::vector<hdi::core::MatchArtSpec> specs{hdi::core::MatchArtSpec(
        hdi::core::ArtTypePath, hdi::core::ArtAttrSelected, hdi::core::ArtAttrStateSet)};
    return doc->matchingArt(specs);
}

hdi::core::ArtboardPoint selectionCenter(const std::vector<hdi::core::Art*>& arts)
{
    if (arts.empty())
    {
        return hdi::core::ArtboardPoint(0.0, 0.0);
    }
    hdi::core::ArtboardRect united;
    bool first = true;
    for (const hdi::core::Art* art : arts)
    {
        if (art == nullptr)
        {
            continue;
        }
        united = first ? art->bounds() : united.unionWith(art->bounds());
        first = false;
    }
    return united.center();
}
} // namespace squaring
