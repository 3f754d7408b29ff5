// The squaring command and the dominant-axis estimate through the stand-in host, on documents of
// fuzzed paths (any anchors and handles, open or closed, selected or not), in every mode and with
// any constrain angle stored in the host's preferences. Most paths go through the host, which
// refuses coordinates that are not finite or lie off its canvas; some are put straight into its
// records, as a faulty host would hand them out, infinities and NaNs with any payload among them.
// Beside the sanitizers' findings: the command ends, leaves unselected paths as they were, and the
// estimate stays in its range.
#include "fuzz/fuzz_support.h"
#include "platform/host/documents.h"
#include "squaring/dominantAxisAngle.h"
#include "squaring/squareSelectedPaths.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

using fuzzsupport::fail;

namespace
{
constexpr double kCanvas = standin_api::kDocCanvasLimit;

double anyDouble(FuzzedDataProvider& in)
{
    const auto bits = in.ConsumeIntegral<uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double coordinate(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 5))
    {
    case 5: // not finite: an infinity, or a NaN with any payload and sign
        return std::bit_cast<double>(in.ConsumeIntegral<uint64_t>() | 0x7ff0000000000000u);
    case 4: // anything at all: NaN, infinities, far off the canvas
        return anyDouble(in);
    case 0: // on a coarse grid, so equal and nearly equal coordinates come up
        return in.ConsumeIntegralInRange<int>(-64, 64) * 0.5;
    case 1:
        return in.ConsumeFloatingPointInRange<double>(-kCanvas, kCanvas);
    case 2: // near the canvas edge
        return (in.ConsumeBool() ? 1 : -1) * (kCanvas - in.ConsumeFloatingPointInRange<double>(0.0, 1.0));
    default: // tiny
        return in.ConsumeFloatingPointInRange<double>(-1e-300, 1e-300);
    }
}

standin_api::DocPoint point(FuzzedDataProvider& in)
{
    standin_api::DocPoint p;
    p.x = coordinate(in);
    p.y = coordinate(in);
    return p;
}

bool same(const std::vector<standin_api::DocSegment>& a, const std::vector<standin_api::DocSegment>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(standin_api::DocSegment)) == 0);
}

double constrainAngle(FuzzedDataProvider& in)
{
    // Whatever a user or a hand-edited host preferences file can store.
    switch (in.ConsumeIntegralInRange<int>(0, 3))
    {
    case 0:
        return in.ConsumeIntegralInRange<int>(-720, 720) * 7.5;
    case 1:
        return in.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
    case 2:
        return in.ConsumeFloatingPoint<double>();
    default:
        return anyDouble(in);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    standin::Host& host = fuzzsupport::host();
    const auto mode = static_cast<SquareMode>(in.ConsumeIntegralInRange<int32_t>(0, 3));
    host.putRealPref("", "constrain/angle", constrainAngle(in));

    standin::Document& doc = host.documents().open("fuzz");
    struct Kept
    {
        standin::HostArt* art;
        std::vector<standin_api::DocSegment> before;
    };
    std::vector<Kept> unselected;
    const int paths = in.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < paths; ++i)
    {
        std::vector<standin_api::DocSegment> segments(in.ConsumeIntegralInRange<std::size_t>(0, 12));
        for (auto& s : segments)
        {
            s.p = point(in);
            const int handles = in.ConsumeIntegralInRange<int>(0, 2);
            s.in = handles > 0 ? point(in) : s.p;
            s.out = handles > 1 ? point(in) : s.p;
            s.corner = in.ConsumeBool();
        }
        const bool closed = in.ConsumeBool();
        const bool selected = in.ConsumeIntegralInRange<int>(0, 3) != 0;
        const bool faulty = in.ConsumeBool();
        try
        {
            standin::HostArt& art =
                doc.addPath(faulty ? std::vector<standin_api::DocSegment>{} : segments, closed, selected);
            if (faulty)
            {
                art.segments = segments;
            }
            if (!selected)
            {
                unselected.push_back({&art, art.segments});
            }
        }
        catch (const std::invalid_argument&)
        {
            // The host refuses art off its canvas.
        }
    }

    squaring::squareSelectedPaths(mode);
    for (const Kept& k : unselected)
    {
        if (!same(k.art->segments, k.before))
        {
            fail("the command changed a path that was not selected");
        }
    }
    std::vector<hdi::core::Art*> selection = squaring::selectedPaths();
    const double axis = squaring::dominantAxisAngle(selection);
    for (hdi::core::Art* art : selection)
    {
        delete art;
    }
    if (!(axis > -5.0 && axis <= 90.0) && axis != 0.0)
    {
        fail("the dominant axis left its range: " + std::to_string(axis));
    }
    host.documents().close(doc);
    return 0;
}
