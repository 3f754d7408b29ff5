// A whole session on a generated drawing of paths of 100 anchors: open (parse and place as host
// art), square, save; and the same open and save without the command, the floor a session pays
// for the drawing alone. Sizes 100k and 1M anchors show whether the session stays linear.
#include "platform/core/host_link.h"
#include "platform/host/host.h"
#include "platform/host/svg/drawing.h"
#include "squaring/squareSelectedPaths.h"
#include "tests/support/host_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int kAnchorsPerPath = 100;

void appendNumber(std::string& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Paths of walls a point or two off the axes, every tenth side a curve, half of them closed.
std::string generatedDrawing(int64_t anchors)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
    uint32_t seed = 12345;
    auto jitter = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 16) / 65536.0 * 3.0 - 1.5;
    };
    const int64_t paths = anchors / kAnchorsPerPath;
    for (int64_t k = 0; k < paths; ++k)
    {
        double x = static_cast<double>(k % 100) * 500.0;
        double y = static_cast<double>(k / 100) * 500.0;
        text += "  <path id=\"p" + std::to_string(k) + "\" fill=\"none\" stroke=\"black\" d=\"M";
        appendNumber(text += ' ', x);
        appendNumber(text += ' ', y);
        for (int i = 1; i < kAnchorsPerPath; ++i)
        {
            const bool horizontal = i % 2 == 1;
            const double nx = x + (horizontal ? 20.0 : jitter());
            const double ny = y + (horizontal ? jitter() : 20.0);
            if (i % 10 == 0)
            {
                text += " C";
                appendNumber(text += ' ', x + 3);
                appendNumber(text += ' ', y + 5);
                appendNumber(text += ' ', nx - 3);
                appendNumber(text += ' ', ny - 5);
            }
            else
            {
                text += " L";
            }
            appendNumber(text += ' ', nx);
            appendNumber(text += ' ', ny);
            x = nx;
            y = ny;
        }
        text += k % 2 == 0 ? " Z\"/>\n" : "\"/>\n";
    }
    return text + "</svg>\n";
}

const std::string& drawingOf(int64_t anchors)
{
    static std::map<int64_t, std::string> made;
    auto it = made.find(anchors);
    if (it == made.end())
    {
        it = made.emplace(anchors, generatedDrawing(anchors)).first;
    }
    return it->second;
}

// A host attached to the framework for one benchmark.
class World
{
public:
    World()
    {
        host_ = std::make_unique<standin::Host>(root_.path() / "host");
        hdi::core::hostlink::attach(host_->basicSuite());
    }
    ~World() { hdi::core::hostlink::detach(); }
    standin::Host& host() { return *host_; }

private:
    testsupport::TempDir root_;
    std::unique_ptr<standin::Host> host_;
};

struct Session
{
    std::unique_ptr<standin::svg::Drawing> drawing;
    standin::Document* document = nullptr;
};

Session openDrawing(World& world, const std::string& text)
{
    Session s;
    std::string error;
    s.drawing = standin::svg::Drawing::fromText(text, "bench.svg", error);
    if (s.drawing == nullptr)
    {
        throw std::runtime_error("the generated drawing does not open: " + error);
    }
    s.document = &world.host().documents().open("bench.svg");
    s.drawing->placeInto(*s.document, {}, error);
    return s;
}

void closeDrawing(World& world, Session& s)
{
    world.host().documents().close(*s.document);
    s.drawing.reset();
}

void setAnchors(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["anchors"] = static_cast<double>(state.range(0));
}

// The phases one by one: each timed alone, the others done outside the timed part.
void BM_Open(benchmark::State& state)
{
    World world;
    const std::string& text = drawingOf(state.range(0));
    for (auto _ : state)
    {
        Session s = openDrawing(world, text);
        benchmark::DoNotOptimize(s.document->arts().size());
        state.PauseTiming();
        closeDrawing(world, s);
        state.ResumeTiming();
    }
    setAnchors(state);
}

void BM_Square(benchmark::State& state)
{
    World world;
    const std::string& text = drawingOf(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        Session s = openDrawing(world, text);
        state.ResumeTiming();
        squaring::squareSelectedPaths(VerticalAndHorizontal);
        benchmark::ClobberMemory();
        state.PauseTiming();
        closeDrawing(world, s);
        state.ResumeTiming();
    }
    setAnchors(state);
}

void BM_SaveSquared(benchmark::State& state)
{
    World world;
    const std::string& text = drawingOf(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        Session s = openDrawing(world, text);
        squaring::squareSelectedPaths(VerticalAndHorizontal);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.drawing->text().size());
        state.PauseTiming();
        closeDrawing(world, s);
        state.ResumeTiming();
    }
    setAnchors(state);
}

// The whole session without the command (open and save) and with it (open, square, save), run in
// turn in each iteration, each timed alone; the least time of each counts, the run the rest of the
// machine disturbed least, and the ratio is the median of each iteration's with over without, whose
// two runs met the machine in the same moment. Google Benchmark's time is the session with the
// command.
void BM_Run(benchmark::State& state)
{
    World world;
    const std::string& text = drawingOf(state.range(0));
    double least[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    std::vector<double> ratios;
    bool withFirst = true;
    for (auto _ : state)
    {
        double ns[2] = {0.0, 0.0};
        for (const bool with : {withFirst, !withFirst})
        {
            const auto start = std::chrono::steady_clock::now();
            Session s = openDrawing(world, text);
            if (with)
            {
                squaring::squareSelectedPaths(VerticalAndHorizontal);
            }
            benchmark::DoNotOptimize(s.drawing->text().size());
            closeDrawing(world, s);
            ns[with ? 1 : 0] =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            least[with ? 1 : 0] = std::min(least[with ? 1 : 0], ns[with ? 1 : 0]);
        }
        state.SetIterationTime(ns[1] * 1e-9);
        ratios.push_back(ns[1] / ns[0]);
        withFirst = !withFirst;
    }
    setAnchors(state);
    const auto anchors = static_cast<double>(state.range(0));
    state.counters["without_ns_per_anchor"] = least[0] / anchors;
    state.counters["with_ns_per_anchor"] = least[1] / anchors;
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0.0 : *middle;
}

#define SIZES Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_Open)->SIZES;
BENCHMARK(BM_Square)->SIZES;
BENCHMARK(BM_SaveSquared)->SIZES;
BENCHMARK(BM_Run)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
} // namespace
