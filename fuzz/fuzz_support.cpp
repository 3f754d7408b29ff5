/*
 * Gives every harness one scratch folder and one attached host for the whole run, each made on
 * first call and held in function statics. host() builds its folder inside scratch(), so whichever
 * is called first fixes the folder. removeScratch runs at exit and again before the abort in fail.
 * listing walks a folder without following links and reads each regular file through readBytes.
 */
#include "fuzz/fuzz_support.h"

#include "platform/core/host_link.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzsupport
{
namespace
{
void removeScratch()
{
    std::error_code ec;
    // The error_code overload does not throw, so a folder that is already gone or only half
    // removed ends quietly.
    std::filesystem::remove_all(scratch(), ec);
}
} // namespace

const std::filesystem::path& scratch()
{
    static const std::filesystem::path path = []
    {
        // In memory where the machine has it: every save syncs its file, which costs little there.
        const std::filesystem::path base = ::access("/dev/shm", W_OK) == 0
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kestrin-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer and creates the folder, so pattern then holds
        // the real name.
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            throw std::runtime_error("cannot make a scratch folder");
        }
        return std::filesystem::path(pattern);
    }();
    // This is registered on the first call only, after the folder exists, so the exit handler
    // always has a folder to remove.
    static const bool registered = std::atexit(removeScratch) == 0;
    (void)registered;
    return path;
}

standin::Host& host()
{
    // Never destroyed: requests and callbacks of the run may still refer to it at exit.
    static standin::Host* const running = []
    {
        auto* h = new standin::Host(scratch() / "host");
        hdi::core::hostlink::attach(h->basicSuite());
        return h;
    }();
    return *running;
}

void fail(const std::string& what)
{
    std::fprintf(stderr, "property broken: %s\n", what.c_str());
    // std::abort skips atexit handlers, so the folder is removed here by hand.
    removeScratch();
    std::abort();
}

std::map<std::string, std::string> listing(const std::filesystem::path& folder, bool linkCounts)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    {
        const std::filesystem::path& p = it->path();
        const std::string name = p.lexically_relative(folder).string();
        struct stat info;
        // lstat reports a link itself rather than its target, so links are listed and never
        // followed. An entry removed during the walk shows as vanished.
        if (::lstat(p.c_str(), &info) != 0)
        {
            entries[name] = "vanished";
        }
        else if (S_ISLNK(info.st_mode))
        {
            entries[name] = "link -> " + std::filesystem::read_symlink(p).string();
        }
        else if (S_ISDIR(info.st_mode))
        {
            entries[name] = "folder";
        }
        else if (S_ISREG(info.st_mode))
        {
            entries[name] =
                (linkCounts ? "file " + std::to_string(info.st_nlink) + " " : "file ") + readBytes(p);
        }
        else
        {
            entries[name] = "other " + std::to_string(info.st_mode & S_IFMT);
        }
    }
    return entries;
}

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
} // namespace fuzzsupport
