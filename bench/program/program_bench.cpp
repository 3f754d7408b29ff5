// The kestrin-host program on a whole drawing, run as a person runs it (a process that starts the
// host with the module, opens the drawing, squares it, saves it and quits), beside `xmllint --noout`
// on the same file: the floor any program reading the drawing pays (a process, libxml2 mapped, the
// file parsed). An icon and a drawing of more than 1 MB. Each turn runs both, the order turning
// every turn; the ratio is the median of the turns' program over floor. The steady state runs under
// a host folder that has seen the program before; the first run, under a new one, is apart.
// Then the kinds of drawing whose count of paths, subpaths or elements grows with the file, each at
// about 1 MB and 5 MB, beside `rsvg-convert` (which reads all the geometry too) and `xmllint`: each
// process's wall time and peak memory (its maximum resident set, from wait4), the order turning
// every turn.
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path kProgram = KESTRIN_HOST_PROGRAM;

void appendNumber(std::string& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A 24 pt icon as icon sets draw them: a few short paths, lines and curves, a point or so off.
std::string icon()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">\n"
           "  <path d=\"M10 20.2v-6h4.1v6h5v-8.1h3L12 3 2 12.1h3v8z\"/>\n"
           "  <path fill=\"none\" stroke=\"#000\" d=\"M3 3.2h18v2.9H3z\"/>\n"
           "  <path d=\"M12 15.5c-1.9 0-3.5-1.6-3.5-3.5S10.1 8.5 12 8.5s3.5 1.6 3.5 3.5-1.6 3.5-3.5 "
           "3.5z\"/>\n"
           "  <rect x=\"4\" y=\"17\" width=\"16.2\" height=\"2\" rx=\"1\"/>\n"
           "</svg>\n";
}

// Clip art of about 1.2 MB: shapes of twenty anchors with their own fill and stroke, sides a point
// or two off the axes, every fourth side a curve.
std::string drawing()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">\n";
    uint32_t seed = 12345;
    auto jitter = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0 * 3.0 - 1.5;
    };
    for (int k = 0; text.size() < 1200 * 1000; ++k)
    {
        double x = (k % 50) * 40.0 + jitter();
        double y = (k / 50 % 50) * 40.0 + jitter();
        text += "  <path fill=\"#c8a27" + std::to_string(k % 10) +
                "\" stroke=\"#222\" stroke-width=\"0.5\" d=\"M";
        appendNumber(text += ' ', x);
        appendNumber(text += ' ', y);
        for (int i = 1; i < 20; ++i)
        {
            const bool horizontal = i % 2 == 1;
            const double nx = x + (horizontal ? (i < 10 ? 3.0 : -3.0) + jitter() * 0.1 : jitter());
            const double ny = y + (horizontal ? jitter() : (i < 10 ? 2.0 : -2.0));
            if (i % 4 == 0)
            {
                text += " C";
                appendNumber(text += ' ', x + 1);
                appendNumber(text += ' ', y + 0.5);
                appendNumber(text += ' ', nx - 1);
                appendNumber(text += ' ', ny - 0.5);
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
        text += " Z\"/>\n";
    }
    return text + "</svg>\n";
}

struct Measured
{
    double seconds = -1.0; // negative when it failed
    double peakMb = 0.0;   // the process's maximum resident set
};

// Runs the command with its output discarded: its wall time and peak memory. Forked, not spawned: a
// spawned child shares this process's memory until it runs the command, and its peak would count this
// process's; a forked one starts from this process's memory as it is now (a few MB, the drawing's
// text let go of first).
Measured measured(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
    {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage
    {
    };
    const bool ran = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
    const auto end = std::chrono::steady_clock::now();
    if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        return {};
    }
    // ru_maxrss is in kilobytes on Linux.
    return {std::chrono::duration<double>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Its wall time in seconds, negative when it failed.
double timed(const std::vector<std::string>& args)
{
    return measured(args).seconds;
}

double median(std::vector<double> values)
{
    if (values.empty())
    {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

void run(benchmark::State& state, const std::string& text)
{
    testsupport::TempDir dir;
    const fs::path input = dir.path() / "in.svg";
    std::ofstream(input, std::ios::binary) << text;
    auto program = [&](const fs::path& root)
    {
        return timed({kProgram.string(), "square", input.string(), "-o", (dir.path() / "out.svg").string(),
                      "--root", root.string(), "--mode", "0"});
    };
    const std::vector<std::string> floorArgs = {"xmllint", "--noout", input.string()};

    const double first = program(dir.path() / "root");
    const double firstFloor = timed(floorArgs);
    if (first < 0 || firstFloor < 0)
    {
        state.SkipWithError("kestrin-host or xmllint (Debian's libxml2-utils) failed");
        return;
    }
    std::vector<double> programTimes;
    std::vector<double> floorTimes;
    std::vector<double> ratios;
    for (auto _ : state)
    {
        const bool floorFirst = programTimes.size() % 2 == 1;
        const double before = floorFirst ? timed(floorArgs) : 0.0;
        const double took = program(dir.path() / "root");
        const double floor = floorFirst ? before : timed(floorArgs);
        if (took < 0 || floor < 0)
        {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(took);
        programTimes.push_back(took);
        floorTimes.push_back(floor);
        ratios.push_back(took / floor);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["program_ms"] = *std::min_element(programTimes.begin(), programTimes.end()) * 1e3;
    state.counters["floor_ms"] = *std::min_element(floorTimes.begin(), floorTimes.end()) * 1e3;
    state.counters["ratio"] = median(ratios);
    state.counters["first_run_ms"] = first * 1e3;
    state.counters["first_ratio"] = first / firstFloor;
}

// One path of `h1z` repeated: a subpath for every three bytes.
std::string repeatedSubpaths(size_t bytes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">\n"
                       "<path d=\"M0 0";
    while (text.size() + 3 < bytes)
    {
        text += "h1z";
    }
    return text + "\"/>\n</svg>\n";
}

// Elements one after another until the text reaches `bytes`: `element(k)` writes the k-th.
std::string manyElements(size_t bytes, const std::function<std::string(int)>& element)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">\n";
    for (int k = 0; text.size() < bytes; ++k)
    {
        text += element(k);
    }
    return text + "</svg>\n";
}

// Many small closed paths, a square each.
std::string smallClosedPaths(size_t bytes)
{
    return manyElements(bytes,
                        [](int k)
                        {
                            return "<path d=\"M" + std::to_string(k % 100 * 10) + " " +
                                   std::to_string(k / 100 % 100 * 10) + "h5v5h-5z\"/>\n";
                        });
}

// Paths of 101 anchors, lines and every fourth side a curve, a little off the axes.
std::string longPaths(size_t bytes)
{
    uint32_t seed = 54321;
    auto jitter = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0 * 6.0 - 3.0;
    };
    return manyElements(bytes,
                        [&](int k)
                        {
                            double x = k % 50 * 40.0;
                            double y = k / 50 % 50 * 40.0;
                            std::string d = "<path fill=\"#c8a270\" stroke=\"#222\" d=\"M";
                            appendNumber(d += ' ', x);
                            appendNumber(d += ' ', y);
                            for (int i = 0; i < 100; ++i)
                            {
                                x += jitter();
                                y += jitter();
                                if (i % 4 == 0)
                                {
                                    d += " C";
                                    appendNumber(d += ' ', x + 1);
                                    appendNumber(d += ' ', y);
                                    appendNumber(d += ' ', x - 1);
                                    appendNumber(d += ' ', y + 0.5);
                                }
                                else
                                {
                                    d += " L";
                                }
                                appendNumber(d += ' ', x);
                                appendNumber(d += ' ', y);
                            }
                            return d + "Z\"/>\n";
                        });
}

// Many small basic shapes, rectangles and circles in turn.
std::string smallElements(size_t bytes)
{
    return manyElements(bytes,
                        [](int k)
                        {
                            const std::string x = std::to_string(k % 100 * 10);
                            const std::string y = std::to_string(k / 100 % 100 * 10);
                            return k % 2 == 1
                                       ? "<rect x=\"" + x + "\" y=\"" + y + "\" width=\"4\" height=\"4\"/>\n"
                                       : "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"2\"/>\n";
                        });
}

// The program, rsvg-convert and xmllint on one drawing, the order turning every turn: the least
// wall time and the largest peak memory of each.
void beside(benchmark::State& state, std::string text)
{
    testsupport::TempDir dir;
    const fs::path input = dir.path() / "in.svg";
    std::ofstream(input, std::ios::binary) << text;
    const size_t bytes = text.size();
    std::string().swap(text);
    malloc_trim(0);
    const std::vector<std::vector<std::string>> commands = {
        {kProgram.string(), "square", input.string(), "-o", (dir.path() / "out.svg").string(), "--root",
         (dir.path() / "root").string(), "--mode", "0"},
        {"rsvg-convert", input.string()},
        {"xmllint", "--noout", input.string()},
    };
    std::vector<double> seconds(commands.size(), 1e300);
    std::vector<double> peakMb(commands.size(), 0.0);
    size_t turn = 0;
    for (auto _ : state)
    {
        double took = 0.0;
        for (size_t i = 0; i < commands.size(); ++i)
        {
            const size_t which = (turn + i) % commands.size();
            const Measured m = measured(commands[which]);
            if (m.seconds < 0)
            {
                state.SkipWithError("kestrin-host, rsvg-convert (Debian's librsvg2-bin) or xmllint failed");
                return;
            }
            seconds[which] = std::min(seconds[which], m.seconds);
            peakMb[which] = std::max(peakMb[which], m.peakMb);
            took = which == 0 ? m.seconds : took;
        }
        state.SetIterationTime(took);
        ++turn;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["program_ms"] = seconds[0] * 1e3;
    state.counters["program_mb"] = peakMb[0];
    state.counters["rsvg_ms"] = seconds[1] * 1e3;
    state.counters["rsvg_mb"] = peakMb[1];
    state.counters["xmllint_ms"] = seconds[2] * 1e3;
    state.counters["xmllint_mb"] = peakMb[2];
}

void BM_Program_Icon(benchmark::State& state)
{
    run(state, icon());
}

void BM_Program_Drawing(benchmark::State& state)
{
    static const std::string text = drawing();
    run(state, text);
}

// Each kind at about 1 MB and 5 MB (the argument, in MB).
void BM_Kind_RepeatedSubpaths(benchmark::State& state)
{
    beside(state, repeatedSubpaths(static_cast<size_t>(state.range(0)) * 1000 * 1000));
}

void BM_Kind_SmallClosedPaths(benchmark::State& state)
{
    beside(state, smallClosedPaths(static_cast<size_t>(state.range(0)) * 1000 * 1000));
}

void BM_Kind_LongPaths(benchmark::State& state)
{
    beside(state, longPaths(static_cast<size_t>(state.range(0)) * 1000 * 1000));
}

void BM_Kind_SmallElements(benchmark::State& state)
{
    beside(state, smallElements(static_cast<size_t>(state.range(0)) * 1000 * 1000));
}
} // namespace

BENCHMARK(BM_Program_Icon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Program_Drawing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Kind_RepeatedSubpaths)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Kind_SmallClosedPaths)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Kind_LongPaths)->Arg(1)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Kind_SmallElements)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
