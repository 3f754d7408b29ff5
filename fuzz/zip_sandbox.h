// A target folder for the zip layer with hazards standing around and in it: a file and a folder
// beside the target, and, left inside it as a stale unpack would leave them, a link to the folder
// beside, a hard link to the file beside and a named pipe. After an extraction nothing outside the
// target may have changed, and no link may have appeared in it.
#pragma once

#include "fuzz/fuzz_support.h"
#include "platform/core/zip_extract.h"

#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzsupport
{
class ZipSandbox
{
public:
    ZipSandbox()
    {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(target_);
        std::filesystem::create_directories(root_ / "beside");
        writeBytes(root_ / "beside" / "kept", "beside");
        writeBytes(root_ / "outside", "outside");
        std::filesystem::create_directory_symlink("../beside", target_ / "linked");
        std::filesystem::create_hard_link(root_ / "outside", target_ / "hard");
        ::mkfifo((target_ / "pipe").c_str(), 0600);
        before_ = outsideListing();
    }

    std::filesystem::path archive() const { return root_ / "archive.zip"; }

    // Unpacks the archive (whole, or only one top folder's contents when a folder is named) and
    // checks what the layer may never do, whatever it answers.
    int extractAndCheck(uint64_t maxTotalBytes, const std::optional<std::string>& topFolder = std::nullopt)
    {
        const auto targetBefore = listing(target_);
        const int result = topFolder
                               ? hdi::core::zipExtractTopFolder(archive().string(), *topFolder,
                                                                target_.string(), maxTotalBytes)
                               : hdi::core::zipExtract(archive().string(), target_.string(), maxTotalBytes);
        if (topFolder && !topFolder->empty() && topFolder->find('/') == std::string::npos &&
            *topFolder != "." && *topFolder != "..")
        {
            // Nothing of the archive lands in the target outside the folder of that name.
            auto unpacked = listing(target_);
            auto before = targetBefore;
            const auto insideFolder = [&](const auto& e)
            { return e.first == *topFolder || e.first.starts_with(*topFolder + "/"); };
            std::erase_if(unpacked, insideFolder);
            std::erase_if(before, insideFolder);
            if (unpacked != before)
            {
                fail("the top folder's unpack changed the target outside the folder");
            }
        }
        if (result > 0 || result < hdi::core::kZipCannotWrite)
        {
            fail("an answer outside the layer's results: " + std::to_string(result));
        }
        if (outsideListing() != before_)
        {
            fail("something outside the target changed");
        }
        for (const auto& [name, what] : listing(target_, true))
        {
            if (what.starts_with("link") && name != "linked")
            {
                fail("a link appeared in the target: " + name + " " + what);
            }
            if (what.starts_with("file ") && !what.starts_with("file 1 ") && name != "hard")
            {
                fail("a file in the target shares its data with another: " + name);
            }
        }
        return result;
    }

private:
    // Everything under the root but the target and the archive, with the hard-linked file's bytes.
    std::map<std::string, std::string> outsideListing() const
    {
        auto all = listing(root_);
        std::erase_if(all, [](const auto& e)
                      { return e.first == "archive.zip" || e.first.starts_with("target"); });
        return all;
    }

    std::filesystem::path root_ = scratch() / "zip";
    std::filesystem::path target_ = root_ / "target";
    std::map<std::string, std::string> before_;
};
} // namespace fuzzsupport
