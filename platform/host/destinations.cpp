#include "platform/host/destinations.h"

#include <system_error>
#include <unistd.h>

namespace standin
{
namespace fs = std::filesystem;

namespace
{
// The file a name leads to once links at its end are followed (a link's target may be missing: the
// write then makes it), as the writer follows them; empty when they go round in a loop.
fs::path followLinks(const fs::path& file)
{
    std::error_code ec;
    fs::path path = fs::absolute(file, ec);
    for (int hops = 0; hops < 40; ++hops)
    {
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
        {
            const fs::path resolved = fs::weakly_canonical(path, ec);
            return ec ? path : resolved;
        }
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
        {
            return {};
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return {};
}
} // namespace

bool canWrite(const fs::path& file, std::string& error)
{
    std::error_code ec;
    const fs::path target = followLinks(file);
    if (target.empty())
    {
        error = file.string() + ": its links go round in a loop";
        return false;
    }
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status))
    {
        error = file.string() + ": is a folder";
        return false;
    }
    const fs::path folder = target.parent_path();
    if (!fs::is_directory(folder, ec))
    {
        error = file.string() + ": no folder " + folder.string() + " to write it in";
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
    {
        error = file.string() + ": cannot write in its folder";
        return false;
    }
    // By its permission bits: the super-user may write anything, yet a read-only file is meant
    // to stay as it is.
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (fs::exists(status) &&
        ((status.permissions() & anyWrite) == fs::perms::none || ::access(target.c_str(), W_OK) != 0))
    {
        error = file.string() + ": is read-only";
        return false;
    }
    return true;
}

bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
    {
        return fs::equivalent(a, b, ec);
    }
    return followLinks(a) == followLinks(b);
}
} // namespace standin
