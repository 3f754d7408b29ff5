// The host's start with the module loaded, to the end of post-start-up, and its quit, with the
// preferences file already present and no network. The floor loads and unloads the same module
// without sending it a message: the part of the start-up no plug-in code can avoid.
#include "platform/host/session.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <filesystem>
#include <memory>

namespace
{
const std::filesystem::path kModulePath = KESTRIN_MODULE_PATH;

// A host root whose user has run the plug-in once: the preferences file exists, the welcome is
// behind them.
class Root
{
public:
    Root()
    {
        auto session = make();
        session->start();
        session->quit();
    }
    std::unique_ptr<standin::Session> make()
    {
        auto session = std::make_unique<standin::Session>(dir_.path() / "host");
        std::filesystem::create_directories(session->pluginsFolder());
        std::filesystem::copy_file(kModulePath, session->pluginsFolder() / kModulePath.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
        return session;
    }

private:
    testsupport::TempDir dir_;
};

Root& root()
{
    static Root r;
    return r;
}

void BM_StartToEndOfPostStartup(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto session = root().make();
        state.ResumeTiming();
        session->start();
        state.PauseTiming();
        session->quit();
        session.reset();
        state.ResumeTiming();
    }
}

void BM_Shutdown(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto session = root().make();
        session->start();
        state.ResumeTiming();
        session->quit();
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}

void BM_FloorLoadAndUnloadOnly(benchmark::State& state)
{
    auto session = root().make();
    const auto file = session->pluginsFolder() / kModulePath.filename();
    for (auto _ : state)
    {
        void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        benchmark::DoNotOptimize(library);
        if (library != nullptr)
        {
            ::dlclose(library);
        }
    }
}

// The first start of the process, when nothing of the module is in the caches yet.
BENCHMARK(BM_StartToEndOfPostStartup)
    ->Name("BM_StartToEndOfPostStartup/cold")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToEndOfPostStartup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shutdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorLoadAndUnloadOnly)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
