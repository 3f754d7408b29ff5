// The squaring command against its floor (every host call the command makes, through the same
// framework API, on the same document in the same state: tests/support/command_floor.h), for each
// mode, for paths of 100 and of 4 anchors, from 1k to 1M anchors. The steady state runs on a
// document the command has already squared; the first run on a freshly made document is its own
// case. Counters: nanoseconds of wall time per anchor, and allocations (every allocation function)
// per selected path, each beside the floor's.
#include "bench/alloc_count.h"
#include "platform/core/host_link.h"
#include "platform/host/documents.h"
#include "platform/host/host.h"
#include "squaring/dominantAxisAngle.h"
#include "squaring/squareSelectedPaths.h"
#include "tests/support/command_floor.h"
#include "tests/support/host_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One host with one document of selected paths: sides near the axes and diagonal ones, every
// anchor with handles, half of the paths closed.
class World
{
public:
    World(int64_t anchors, int anchorsPerPath) : anchors_(anchors), perPath_(anchorsPerPath)
    {
        host_ = std::make_unique<standin::Host>(root_.path() / "host");
        hdi::core::hostlink::attach(host_->basicSuite());
        host_->putRealPref("", "constrain/angle", 30.0);
        freshDocument();
    }

    ~World()
    {
        hdi::core::hostlink::detach();
        host_.reset();
    }

    // Closes the document and makes a new one of the same paths, never squared.
    void freshDocument()
    {
        if (doc_ != nullptr)
        {
            host_->documents().close(*doc_);
        }
        doc_ = &openDocument(anchors_);
    }

    // Opens another document of such paths, never squared, and makes it the current one.
    standin::Document& openDocument(int64_t anchors)
    {
        standin::Document& doc = host_->documents().open("bench");
        uint32_t seed = 12345;
        auto jitter = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 3.0 - 1.5;
        };
        for (int64_t k = 0; k < anchors / perPath_; ++k)
        {
            std::vector<standin_api::DocSegment> segs;
            segs.reserve(static_cast<size_t>(perPath_));
            double x = static_cast<double>(k % 250) * 600.0 - 75000.0;
            double y = static_cast<double>(k / 250) * 150.0 - 75000.0;
            for (int i = 0; i < perPath_; ++i)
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
            doc.addPath(std::move(segs), k % 2 == 1, true);
        }
        return doc;
    }

    standin::Document& document() { return *doc_; }
    void makeCurrent(standin::Document& doc) { host_->documents().makeCurrent(doc); }

    int64_t anchors() const { return anchors_; }
    int64_t paths() const { return anchors_ / perPath_; }

private:
    int64_t anchors_;
    int perPath_;
    testsupport::TempDir root_;
    std::unique_ptr<standin::Host> host_;
    standin::Document* doc_ = nullptr;
};

SquareMode modeOf(const benchmark::State& state)
{
    return static_cast<SquareMode>(state.range(0));
}

// The axis the command takes in mode 2 on the document as it stands, for the floor to turn by.
double currentAxis(SquareMode mode)
{
    if (mode != ObjectsDominantAxis)
    {
        return 0.0;
    }
    std::vector<hdi::core::Art*> arts = squaring::selectedPaths();
    const double axis = squaring::dominantAxisAngle(arts);
    for (hdi::core::Art* art : arts)
    {
        delete art;
    }
    return axis;
}

using Clock = std::chrono::steady_clock;

// The runs of one side of a case: the least wall time of one run (the run the rest of the machine
// disturbed least) and the allocations of all of them.
struct Runs
{
    double leastNs = std::numeric_limits<double>::infinity();
    double lastNs = 0.0;
    int64_t allocations = 0;
    int64_t count = 0;
};

template <typename Run> void timeOne(Runs& runs, Run&& run)
{
    const int64_t before = allocationCount();
    const auto start = Clock::now();
    run();
    benchmark::ClobberMemory();
    const auto end = Clock::now();
    runs.allocations += allocationCount() - before;
    runs.lastNs = std::chrono::duration<double, std::nano>(end - start).count();
    runs.leastNs = std::min(runs.leastNs, runs.lastNs);
    ++runs.count;
}

// The middle of the values (the upper one of an even count).
double median(std::vector<double> values)
{
    if (values.empty())
    {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Google Benchmark's time is the command's; the counters set it beside its floor. The ratio is the
// median of each iteration's command over floor: both ran in the same moment of the machine, so a
// disturbance lasting seconds touches both sides of a pair rather than one side's least time.
void report(benchmark::State& state, const World& world, const Runs& command, const Runs& floor,
            const std::vector<double>& ratios)
{
    const auto anchors = static_cast<double>(world.anchors());
    const auto paths = static_cast<double>(world.paths());
    state.SetItemsProcessed(state.iterations() * world.anchors());
    state.counters["wall_ns_per_anchor"] = command.leastNs / anchors;
    state.counters["floor_wall_ns_per_anchor"] = floor.leastNs / anchors;
    state.counters["ratio"] = median(ratios);
    state.counters["allocs_per_path"] =
        static_cast<double>(command.allocations) / (static_cast<double>(command.count) * paths);
    state.counters["floor_allocs_per_path"] =
        static_cast<double>(floor.allocations) / (static_cast<double>(floor.count) * paths);
}

// Each iteration runs the command and its floor once each, on the same document and in turn first,
// so that both meet the machine, the document and its memory in the same state.
template <typename Prepare>
void pairedRuns(benchmark::State& state, World& world, SquareMode mode, Prepare&& prepare)
{
    Runs command;
    Runs floor;
    std::vector<double> ratios;
    bool commandFirst = true;
    for (auto _ : state)
    {
        auto runCommand = [&]
        {
            prepare();
            timeOne(command, [&] { squaring::squareSelectedPaths(mode); });
        };
        auto runFloor = [&]
        {
            const double axis = prepare();
            timeOne(floor, [&] { testsupport::commandFloor(mode, axis); });
        };
        if (commandFirst)
        {
            runCommand();
            runFloor();
        }
        else
        {
            runFloor();
            runCommand();
        }
        commandFirst = !commandFirst;
        ratios.push_back(command.lastNs / floor.lastNs);
        state.SetIterationTime(command.lastNs * 1e-9);
    }
    report(state, world, command, floor, ratios);
}

// The steady state: a document the command has already squared.
void steady(benchmark::State& state)
{
    const SquareMode mode = modeOf(state);
    World world(state.range(2), static_cast<int>(state.range(1)));
    squaring::squareSelectedPaths(mode);
    const double axis = currentAxis(mode);
    pairedRuns(state, world, mode, [axis] { return axis; });
}

// The first run: a freshly made document for each run, made outside the measured time.
void firstRun(benchmark::State& state)
{
    const SquareMode mode = modeOf(state);
    World world(state.range(2), static_cast<int>(state.range(1)));
    pairedRuns(state, world, mode,
               [&]
               {
                   world.freshDocument();
                   return currentAxis(mode);
               });
}

// How much more an anchor costs in a large document than in a small one, both squared already. Each
// iteration times, for the command and for its floor, one run on the large document and as many runs
// on the small one as make up as many anchors, in an order that turns every iteration, so that both
// sizes meet the machine in the same state; each ratio is the median of the iterations'.
void flatness(benchmark::State& state)
{
    constexpr int64_t kSmall = 10'000;
    constexpr int64_t kLarge = 1'000'000;
    const SquareMode mode = modeOf(state);
    World world(kLarge, static_cast<int>(state.range(1)));
    struct Size
    {
        standin::Document* doc;
        int64_t anchors;
        double axis = 0.0;
        Runs command;
        Runs floor;
    };
    Size sizes[] = {{&world.document(), kLarge, 0.0, {}, {}},
                    {&world.openDocument(kSmall), kSmall, 0.0, {}, {}}};
    for (Size& size : sizes)
    {
        world.makeCurrent(*size.doc);
        squaring::squareSelectedPaths(mode);
        size.axis = currentAxis(mode);
    }
    auto timeRuns = [&](Size& size, Runs& runs, auto&& run)
    {
        world.makeCurrent(*size.doc);
        // The small document's timed runs find it in the caches, as a steady state does; the last
        // run on the large one has pushed it out. The large one fits no cache.
        const int64_t repeats = kLarge / size.anchors;
        if (repeats > 1)
        {
            run();
        }
        timeOne(runs,
                [&]
                {
                    for (int64_t i = 0; i < repeats; ++i)
                    {
                        run();
                    }
                });
    };
    std::vector<double> commandRatios;
    std::vector<double> floorRatios;
    bool largeFirst = true;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            Size& size = sizes[largeFirst == (turn == 0) ? 0 : 1];
            timeRuns(size, size.command, [&] { squaring::squareSelectedPaths(mode); });
            timeRuns(size, size.floor, [&] { testsupport::commandFloor(mode, size.axis); });
        }
        largeFirst = !largeFirst;
        commandRatios.push_back(sizes[0].command.lastNs / sizes[1].command.lastNs);
        floorRatios.push_back(sizes[0].floor.lastNs / sizes[1].floor.lastNs);
        state.SetIterationTime(sizes[0].command.lastNs * 1e-9);
    }
    state.counters["small_wall_ns_per_anchor"] = sizes[1].command.leastNs / kLarge;
    state.counters["large_wall_ns_per_anchor"] = sizes[0].command.leastNs / kLarge;
    state.counters["flatness"] = median(commandRatios);
    state.counters["floor_flatness"] = median(floorRatios);
}

void registerCases()
{
    for (int64_t mode = 0; mode <= 3; ++mode)
    {
        for (int64_t perPath : {100, 4})
        {
            for (int64_t anchors : {1'000, 10'000, 100'000, 1'000'000})
            {
                benchmark::RegisterBenchmark("steady", steady)
                    ->ArgNames({"mode", "per_path", "anchors"})
                    ->Args({mode, perPath, anchors})
                    ->Iterations(std::max<int64_t>(10, 2'000'000 / anchors))
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
            for (int64_t anchors : {10'000, 1'000'000})
            {
                benchmark::RegisterBenchmark("first_run", firstRun)
                    ->ArgNames({"mode", "per_path", "anchors"})
                    ->Args({mode, perPath, anchors})
                    ->Iterations(anchors >= 1'000'000 ? 9 : 51)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
            benchmark::RegisterBenchmark("flatness", flatness)
                ->ArgNames({"mode", "per_path"})
                ->Args({mode, perPath})
                ->Iterations(15)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    registerCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}