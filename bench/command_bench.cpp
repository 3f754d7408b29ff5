// The squaring command against its floor (every host call the command makes, through the same
// framework API, on the same document in the same state: tests/support/command_floor.h), for each
// mode, for paths of 100 and of 4 anchors, from 1k to 1M anchors. The steady state runs on a
// document the command has already squared; the first run on a freshly made document is its own
// case. Counters: nanoseconds of wall time per anchor, and allocations (every allocation function)
// per selected path.
#include "bench/alloc_count.h"
#include "platform/core/host_link.h"
#include "platform/host/documents.h"
#include "platform/host/host.h"
#include "squaring/dominantAxis.h"
#include "squaring/squareCommand.h"
#include "tests/support/command_floor.h"
#include "tests/support/host_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
        doc_ = &host_->documents().open("bench");
        uint32_t seed = 12345;
        auto jitter = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 3.0 - 1.5;
        };
        for (int64_t k = 0; k < paths(); ++k)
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
            doc_->addPath(std::move(segs), k % 2 == 1, true);
        }
    }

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

double nanoseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::nano>(d).count();
}

// wallNs: the wall time of all measured runs together; allocations: made in them.
void report(benchmark::State& state, const World& world, double wallNs, int64_t allocations)
{
    const auto runs = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * world.anchors());
    state.counters["wall_ns_per_anchor"] = wallNs / (runs * static_cast<double>(world.anchors()));
    state.counters["allocs_per_path"] =
        static_cast<double>(allocations) / (runs * static_cast<double>(world.paths()));
}

// ---- steady state: a document the command has squared once ----------------------------------------

void commandSteady(benchmark::State& state)
{
    const SquareMode mode = modeOf(state);
    World world(state.range(2), static_cast<int>(state.range(1)));
    squaring::squareSelectedPaths(mode);
    const int64_t before = allocationCount();
    const auto start = Clock::now();
    for (auto _ : state)
    {
        squaring::squareSelectedPaths(mode);
        benchmark::ClobberMemory();
    }
    report(state, world, nanoseconds(Clock::now() - start), allocationCount() - before);
}

void floorSteady(benchmark::State& state)
{
    const SquareMode mode = modeOf(state);
    World world(state.range(2), static_cast<int>(state.range(1)));
    squaring::squareSelectedPaths(mode);
    const double axis = currentAxis(mode);
    const int64_t before = allocationCount();
    const auto start = Clock::now();
    for (auto _ : state)
    {
        testsupport::commandFloor(mode, axis);
        benchmark::ClobberMemory();
    }
    report(state, world, nanoseconds(Clock::now() - start), allocationCount() - before);
}

// ---- first run: a freshly made document each time, made outside the measured time ------------------

template <typename Run> void firstRuns(benchmark::State& state, Run run)
{
    const SquareMode mode = modeOf(state);
    World world(state.range(2), static_cast<int>(state.range(1)));
    int64_t allocations = 0;
    double wallNs = 0.0;
    for (auto _ : state)
    {
        world.freshDocument();
        const double axis = currentAxis(mode);
        const int64_t before = allocationCount();
        const auto start = Clock::now();
        run(mode, axis);
        benchmark::ClobberMemory();
        const auto end = Clock::now();
        allocations += allocationCount() - before;
        wallNs += nanoseconds(end - start);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    report(state, world, wallNs, allocations);
}

void commandFirstRun(benchmark::State& state)
{
    firstRuns(state, [](SquareMode mode, double) { squaring::squareSelectedPaths(mode); });
}

void floorFirstRun(benchmark::State& state)
{
    firstRuns(state, [](SquareMode mode, double axis) { testsupport::commandFloor(mode, axis); });
}

// Each case's command and floor are registered one after the other, so that both meet the machine
// in the same state.
void registerCases()
{
    using Fn = void (*)(benchmark::State&);
    auto pair = [](const char* kind, Fn command, Fn floor, int64_t mode, int64_t perPath, int64_t anchors)
    {
        for (auto [who, fn] : {std::pair<const char*, Fn>{"command", command}, {"floor", floor}})
        {
            auto* b = benchmark::RegisterBenchmark((std::string(kind) + "/" + who).c_str(), fn);
            b->ArgNames({"mode", "per_path", "anchors"})->Args({mode, perPath, anchors});
            b->Unit(benchmark::kMillisecond);
            if (std::string(kind) == "first_run")
            {
                b->UseManualTime()->Iterations(5);
            }
            else
            {
                b->UseRealTime();
            }
        }
    };
    for (int64_t mode = 0; mode <= 3; ++mode)
    {
        for (int64_t perPath : {100, 4})
        {
            for (int64_t anchors : {1'000, 10'000, 100'000, 1'000'000})
            {
                pair("steady", commandSteady, floorSteady, mode, perPath, anchors);
            }
            for (int64_t anchors : {10'000, 1'000'000})
            {
                pair("first_run", commandFirstRun, floorFirstRun, mode, perPath, anchors);
            }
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