// The host's start with the module loaded, to the end of post-start-up, and its quit, with the
// preferences file already present and no network; the module is the real one, taken by the
// host's loader from its Plug-ins folder.
//
// The floors do the work no plug-in code can avoid, in the same state: the host (as a real host
// does) has the C library and the C++ runtime mapped already, so loading the module costs mapping
// and binding the module itself (the framework loads libcurl and libzip only for a request or an
// archive, and neither comes up here); the start-up reads the preferences file and saves it once, and
// the quit saves it once (the plug-in's start-up and pre-shutdown each save the file), each save
// in the safe form: the whole text to a new file beside it, synced, renamed over it, the folder
// synced. The module was put into the Plug-ins folder once, before the first iteration: as for a
// plug-in installed earlier, the page cache holds its file, and no process has it mapped.
#include "platform/host/session.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

const fs::path kModulePath = KESTRIN_MODULE_PATH;

// A host root whose user has run the plug-in once: the preferences file exists, the welcome is
// behind them.
class Root
{
public:
    Root()
    {
        auto session = make();
        fs::create_directories(session->pluginsFolder());
        fs::copy_file(kModulePath, moduleFile(*session), fs::copy_options::overwrite_existing);
        session->start();
        session->quit();
    }
    std::unique_ptr<standin::Session> make() { return std::make_unique<standin::Session>(hostRoot()); }
    static fs::path moduleFile(const standin::Session& session)
    {
        return session.pluginsFolder() / kModulePath.filename();
    }
    fs::path hostRoot() const { return dir_.path() / "host"; }
    fs::path preferencesFile() const
    {
        return hostRoot() / "Users" / "user" / "Library" / "Preferences" / "Quazel" / "Kestrin 16" /
               "Preferences";
    }

private:
    testsupport::TempDir dir_;
};

Root& root()
{
    static Root r;
    return r;
}

std::string readWhole(const fs::path& file)
{
    std::string text;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return text;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// One save in the safe form.
void save(const fs::path& file, const std::string& text)
{
    const fs::path temp = file.string() + ".floor";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        return;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced || ::rename(temp.c_str(), file.c_str()) != 0)
    {
        ::unlink(temp.c_str());
        return;
    }
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
}

void* loadModule(const fs::path& file)
{
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    benchmark::DoNotOptimize(library);
    return library;
}

void unloadModule(void* library)
{
    if (library != nullptr)
    {
        ::dlclose(library);
    }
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

// Loading the module, reading the preferences file and saving it once.
void BM_FloorStartup(benchmark::State& state)
{
    const fs::path preferences = root().preferencesFile();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto session = root().make();
        const fs::path module = Root::moduleFile(*session);
        state.ResumeTiming();
        void* library = loadModule(module);
        save(preferences, readWhole(preferences));
        state.PauseTiming();
        unloadModule(library);
        session.reset();
        state.ResumeTiming();
    }
}

// Saving the preferences file once and unloading the module.
void BM_FloorShutdown(benchmark::State& state)
{
    const fs::path preferences = root().preferencesFile();
    const std::string text = readWhole(preferences);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto session = root().make();
        // As the start leaves it: the module loaded, the file just saved.
        void* library = loadModule(Root::moduleFile(*session));
        save(preferences, text);
        state.ResumeTiming();
        save(preferences, text);
        unloadModule(library);
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}

// The first start of the process, when nothing of the module is mapped yet.
BENCHMARK(BM_StartToEndOfPostStartup)
    ->Name("BM_StartToEndOfPostStartup/cold")
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartToEndOfPostStartup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorStartup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shutdown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorShutdown)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
