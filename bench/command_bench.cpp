// The squaring command against the stand-in host: time per anchor from 1k to 1M anchors, a floor
// loop that makes only the host calls the command must make, the dominant-axis estimate alone, and
// heap allocations per anchor.
#include "bench/alloc_count.h"
#include "platform/core/document.h"
#include "platform/core/host_link.h"
#include "platform/host/documents.h"
#include "platform/host/host.h"
#include "squaring/dominantAxis.h"
#include "squaring/squareCommand.h"
#include "tests/support/host_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kAnchorsPerPath = 100;

// One host with a document of paths of 100 anchors: sides near the axes and diagonal ones, half
// of the paths closed, all selected.
class World
{
public:
    explicit World(int64_t anchors)
    {
        host_ = std::make_unique<standin::Host>(root_.path() / "host");
        hdi::core::hostlink::attach(host_->basicSuite());
        doc_ = &host_->documents().open("bench");
        uint32_t seed = 12345;
        auto jitter = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 3.0 - 1.5;
        };
        const int64_t paths = anchors / kAnchorsPerPath;
        for (int64_t k = 0; k < paths; ++k)
        {
            std::vector<standin_api::DocSegment> segs;
            segs.reserve(kAnchorsPerPath);
            double x = static_cast<double>(k % 100) * 500.0;
            double y = static_cast<double>(k / 100) * 500.0;
            for (int i = 0; i < kAnchorsPerPath; ++i)
            {
                segs.push_back(standin_api::DocSegment{{x, y}, {x - 3, y + 2}, {x + 3, y - 2}, true});
                switch (i % 4)
                {
                case 0: // near horizontal
                    x += 20.0;
                    y += jitter();
                    break;
                case 1: // near vertical
                    x += jitter();
                    y += 20.0;
                    break;
                case 2: // diagonal
                    x += 15.0;
                    y -= 15.0;
                    break;
                default: // near horizontal, leftwards
                    x -= 10.0;
                    y += jitter();
                    break;
                }
            }
            doc_->addPath(std::move(segs), k % 2 == 1, true);
        }
    }

    ~World()
    {
        hdi::core::hostlink::detach();
        host_.reset();
    }

    standin::Document& doc() { return *doc_; }

private:
    testsupport::TempDir root_;
    std::unique_ptr<standin::Host> host_;
    standin::Document* doc_ = nullptr;
};

void perAnchor(benchmark::State& state, int64_t anchors, int64_t allocations)
{
    state.SetItemsProcessed(state.iterations() * anchors);
    state.counters["ns_per_anchor"] =
        benchmark::Counter(static_cast<double>(anchors),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_anchor"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * anchors);
}

void BM_Command(benchmark::State& state)
{
    const int64_t anchors = state.range(0);
    const auto mode = static_cast<SquareMode>(state.range(1));
    World world(anchors);
    const int64_t before = allocationCount();
    for (auto _ : state)
    {
        squaring::squareSelectedPaths(mode);
    }
    perAnchor(state, anchors, allocationCount() - before);
}

// Only the segment reads and writes the command must make, straight on the host's suite: n + 1 reads and 2n
// writes of one segment each for a closed path, n reads and 2(n - 1) writes for an open one.
void BM_Floor(benchmark::State& state)
{
    const int64_t anchors = state.range(0);
    World world(anchors);
    const void* s = nullptr;
    hdi::core::hostlink::basicSuite()->AcquireSuite(standin_api::kDocumentSuite,
                                                    standin_api::kDocumentSuiteVersion, &s);
    auto* docs = static_cast<standin_api::DocumentSuite*>(const_cast<void*>(s));
    std::vector<AIArtHandle> arts;
    for (standin::HostArt& art : world.doc().arts())
    {
        arts.push_back(art.handle());
    }
    const int64_t before = allocationCount();
    for (auto _ : state)
    {
        for (AIArtHandle art : arts)
        {
            const int16_t n = docs->segmentCount(art);
            const bool closed = docs->isClosed(art);
            standin_api::DocSegment prev;
            standin_api::DocSegment cur;
            docs->getSegments(art, closed ? static_cast<int16_t>(n - 1) : 0, 1, &prev);
            for (int16_t i = closed ? 0 : 1; i < n; ++i)
            {
                docs->getSegments(art, i, 1, &cur);
                docs->setSegments(art, i, 1, &cur);
                docs->setSegments(art, i == 0 ? static_cast<int16_t>(n - 1) : static_cast<int16_t>(i - 1), 1,
                                  &prev);
                prev = cur;
            }
        }
        benchmark::ClobberMemory();
    }
    perAnchor(state, anchors, allocationCount() - before);
    hdi::core::hostlink::basicSuite()->ReleaseSuite(standin_api::kDocumentSuite,
                                                    standin_api::kDocumentSuiteVersion);
}

// Every host call the command must make in mode 0, made the only way the command can make them:
// through the framework's art objects. Per path the bounds, the segment reads and writes one at a
// time, the dictionary entry and the tag through the tag suite; nothing of the command's own
// arithmetic.
void BM_FloorThroughFramework(benchmark::State& state)
{
    const int64_t anchors = state.range(0);
    World world(anchors);
    std::vector<hdi::core::Art*> arts = squaring::selectedPaths();
    std::vector<hdi::core::ArtboardSegPoint> segs;
    segs.reserve(1);
    const int64_t before = allocationCount();
    const std::string tag = "0.00000000";
    for (auto _ : state)
    {
        hdi::core::ArtboardRect all = arts.front()->bounds();
        for (hdi::core::Art* art : arts)
        {
            all = all.unionWith(art->bounds());
        }
        benchmark::DoNotOptimize(all);
        for (hdi::core::Art* art : arts)
        {
            hdi::core::ArtPath* path = art->path();
            const int16_t n = art->pathSegmentCount(path);
            const bool closed = art->isClosedPath(path);
            art->readPathSegments(path, closed ? static_cast<int16_t>(n - 1) : 0, 1, segs);
            hdi::core::ArtboardSegPoint prev = segs.front();
            for (int16_t i = closed ? 0 : 1; i < n; ++i)
            {
                art->readPathSegments(path, i, 1, segs);
                const hdi::core::ArtboardSegPoint cur = segs.front();
                art->writePathSegments(path, i, segs);
                segs.front() = prev;
                art->writePathSegments(
                    path, i == 0 ? static_cast<int16_t>(n - 1) : static_cast<int16_t>(i - 1), segs);
                prev = cur;
            }
            if (std::unique_ptr<hdi::core::ai::Dictionary> dict(art->dictionary()); dict != nullptr)
            {
                dict->setStringEntry("RARevovEzurivoz", tag);
            }
            const SPBasicSuite* basic = hdi::core::basicSuite();
            const void* suite = nullptr;
            basic->AcquireSuite(kAITagSuite, kAITagSuiteVersion, &suite);
            static_cast<const AITagSuite*>(suite)->SetTag(art->artHandle(), "RARevovEzurivoz", "string",
                                                          tag.c_str());
            basic->ReleaseSuite(kAITagSuite, kAITagSuiteVersion);
        }
        benchmark::ClobberMemory();
    }
    perAnchor(state, anchors, allocationCount() - before);
    for (hdi::core::Art* art : arts)
    {
        delete art;
    }
}

void BM_DominantAxis(benchmark::State& state)
{
    const int64_t anchors = state.range(0);
    World world(anchors);
    std::vector<hdi::core::Art*> arts = squaring::selectedPaths();
    const int64_t before = allocationCount();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(squaring::dominantAxisAngle(arts));
    }
    perAnchor(state, anchors, allocationCount() - before);
    for (hdi::core::Art* art : arts)
    {
        delete art;
    }
}

void sizes(benchmark::internal::Benchmark* b, bool withModes)
{
    for (int64_t n : {1'000, 10'000, 100'000, 1'000'000})
    {
        if (withModes)
        {
            b->Args({n, VerticalAndHorizontal});
            b->Args({n, ObjectsDominantAxis});
        }
        else
        {
            b->Arg(n);
        }
    }
    b->Unit(benchmark::kMillisecond);
}
} // namespace

BENCHMARK(BM_Command)->Apply([](auto* b) { sizes(b, true); });
BENCHMARK(BM_Floor)->Apply([](auto* b) { sizes(b, false); });
BENCHMARK(BM_FloorThroughFramework)->Apply([](auto* b) { sizes(b, false); });
BENCHMARK(BM_DominantAxis)->Apply([](auto* b) { sizes(b, false); });

BENCHMARK_MAIN();
