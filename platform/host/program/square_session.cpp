/*
 * Drives one scripted session of the host for the squaring program. It installs the built module
 * into the Plug-ins folder, starts the host, and answers the update dialog with "Not Now". It then
 * shows the plug-in's panel through its menu item, picks a mode and clicks "Go". Each step, and
 * each alert and dialog the host showed, becomes one line of the transcript in steps_. start must
 * succeed before openDocument, square or summary, which use session_ without checking it; note and
 * quit check session_ themselves.
 */
#include "platform/host/program/square_session.h"

#include "platform/host/documents.h"
#include "platform/host/menus.h"
#include "platform/host/replace_file.h"
#include "platform/host/user_actions.h"
#include "productSettings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <sys/stat.h>
#include <system_error>

namespace standin
{
namespace
{
namespace fs = std::filesystem;

// The plug-in goes by its product's name: in the loader, as its panel's title and its item in the
// host's palettes group.
constexpr const char* kPluginName = settings::productName;
constexpr const char* kPanelTitle = settings::productName;
constexpr const char* kPanelMenuGroup = kToolPalettesMenuGroup;

// The title the responder in start compares each opened dialog against.
std::string updateDialogTitle()
{
    std::string title = "Update ";
    title += settings::productName;
    return title;
}

// Installed by an earlier run: the copy carries the module's size and modification time, so a
// run need not read the module (megabytes) to know.
bool installedAlready(const fs::path& module, const fs::path& target)
{
    // One error code per file, checked after the size comparison: on failure file_size returns the
    // same all-ones value for both, so two failed reads would otherwise look like equal sizes.
    std::error_code a;
    std::error_code b;
    if (!fs::is_regular_file(target, a) || fs::file_size(target, a) != fs::file_size(module, b) || a || b)
    {
        return false;
    }
    const auto installed = fs::last_write_time(target, a);
    const auto built = fs::last_write_time(module, b);
    // Equal times hold only for a copy made by install, whose finish step sets the copy's
    // modification time to the module's.
    return !a && !b && installed == built;
}

// Puts the module into the Plug-ins folder as a new file renamed into place, unless it is there
// already.
bool install(const fs::path& module, const fs::path& folder, std::string& error)
{
    std::error_code ec;
    if (!fs::is_regular_file(module, ec))
    {
        error = "the plug-in " + module.string() + " is missing; build it first";
        return false;
    }
    const fs::path target = folder / module.filename();
    if (installedAlready(module, target))
    {
        return true;
    }
    // The copy carries the module's permission bits and modification time.
    struct stat built
    {
    };
    // A failed stat leaves built zeroed, but read is then false, so no file with those bits is
    // written.
    std::ifstream in(module, std::ios::binary);
    const bool read = ::stat(module.c_str(), &built) == 0 && in;
    const std::string content =
        read ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "";
    ReplaceOptions options;
    // 07777 keeps the set-id and sticky bits along with the permissions; the file type bits are
    // dropped.
    options.mode = built.st_mode & 07777;
    options.finish = [&built](int fd)
    {
        // times[0] is the access time, left as it is by UTIME_OMIT; times[1] gives the copy the
        // module's modification time, which installedAlready compares on the next run.
        const struct timespec times[2] = {{0, UTIME_OMIT}, built.st_mtim};
        return ::futimens(fd, times) == 0;
    };
    if (!read || replaceThroughLinks(target, content, options) != ReplaceOutcome::done)
    {
        error = "cannot install the plug-in into " + folder.string();
        return false;
    }
    return true;
}
} // namespace

SquareSession::SquareSession(Settings settings) : settings_(std::move(settings)) {}

SquareSession::~SquareSession() = default;

void SquareSession::noteShown()
{
    const auto& alerts = session_->host().alerts();
    for (; alertsSeen_ < alerts.size(); ++alertsSeen_)
    {
        std::string text = alerts[alertsSeen_];
        std::replace(text.begin(), text.end(), '\n', ' ');
        steps_.push_back("alert: \"" + text + "\" (OK)");
    }
    const auto& showings = session_->host().dialogs().showings();
    for (; showingsSeen_ < showings.size(); ++showingsSeen_)
    {
        std::string line = "dialog \"" + showings[showingsSeen_].title + "\"";
        for (const std::string& entry : showings[showingsSeen_].log)
        {
            line += "; " + entry;
        }
        steps_.push_back(line);
    }
}

bool SquareSession::start(std::string& error)
{
    std::error_code ec;
    // create_directories reports success for a folder already there, so only ec decides failure.
    fs::create_directories(settings_.root, ec);
    if (ec)
    {
        error = "cannot make the host's folder " + settings_.root.string();
        return false;
    }
    session_ = std::make_unique<Session>(settings_.root);
    Host& host = session_->host();
    if (!install(settings_.module, session_->pluginsFolder(), error))
    {
        return false;
    }
    // The network switch and the angle preference are set before the plug-ins are started.
    host.networkSettings().offline = !settings_.online;
    if (settings_.constrainAngle)
    {
        host.putRealPref("", "constrain/angle", *settings_.constrainAngle);
    }
    // The scripted user answers the update dialog, whenever it comes, with "Not Now".
    host.dialogs().setResponder(
        [title = updateDialogTitle()](const DialogState& opened)
        {
            return opened.title == title ? std::vector<UserAction>{user::click("Not Now")}
                                         : std::vector<UserAction>{};
        });
    session_->start();
    // The loader leaves out a module that fails to load and logs why, so the last log line usually
    // names the reason.
    const auto names = session_->loader().pluginNames();
    if (std::find(names.begin(), names.end(), kPluginName) == names.end())
    {
        const auto& log = host.logLines();
        error = std::string("the plug-in did not load") + (log.empty() ? "" : ": " + log.back());
        return false;
    }
    steps_.push_back("host started under " + settings_.root.string() + " with the plug-in " + kPluginName +
                     (settings_.online ? "" : " (no network)"));
    noteShown();
    return true;
}

Document& SquareSession::openDocument(const std::string& name)
{
    Document& document = session_->openDocument(name);
    steps_.push_back("opened " + name);
    return document;
}

bool SquareSession::square(std::string& error)
{
    Host& host = session_->host();
    // The panel exists once the plug-in has started; its menu item is chosen only when the panel
    // is hidden, so a panel already shown is not toggled.
    const auto panel = host.panels().find(kPanelTitle);
    if (!panel)
    {
        error = "the plug-in has no panel \"" + std::string(kPanelTitle) + "\"";
        return false;
    }
    if (!panel->shown)
    {
        if (!session_->chooseMenuItem(kPanelMenuGroup, kPanelTitle))
        {
            error = std::string("no menu item \"") + kPanelTitle + "\" in \"" + kPanelMenuGroup + "\"";
            return false;
        }
        steps_.push_back(std::string("chose ") + kPanelMenuGroup + " > " + kPanelTitle + ": the panel shows");
    }
    if (settings_.mode)
    {
        // The mode is the popup's index: --mode 2 picks the third entry.
        if (!host.panels().pickAt(kPanelTitle, *settings_.mode))
        {
            error = "could not pick mode " + std::to_string(*settings_.mode) + " in the panel's popup";
            return false;
        }
        steps_.push_back("picked mode " + std::to_string(*settings_.mode) + " in the panel's popup");
    }
    if (!host.panels().click(kPanelTitle, "Go"))
    {
        error = "could not click \"Go\" in the panel";
        return false;
    }
    steps_.push_back("clicked \"Go\"");
    // An update check the click may have started answers on the main thread: run the loop until
    // nothing is queued or under way (a request in flight ends in a delivery or a cancel).
    host.loop().runUntilSettled(std::chrono::seconds(settings_.online ? 60 : 5));
    noteShown();
    return true;
}

void SquareSession::note(const std::string& step)
{
    // Before start there is no host to read alerts from, so only the step is recorded.
    if (session_)
    {
        noteShown();
    }
    steps_.push_back(step);
}

void SquareSession::quit()
{
    if (session_)
    {
        session_->quit();
        noteShown();
        steps_.push_back("host quit");
    }
}

std::string SquareSession::transcript() const
{
    std::string out;
    for (const std::string& step : steps_)
    {
        out += step + "\n";
    }
    return out;
}

// Counts only path arts: selected ones, those whose segments were written, and those the plug-in
// tagged.
std::string SquareSession::summary(const Document& document)
{
    size_t paths = 0;
    size_t selected = 0;
    size_t treated = 0;
    size_t tagged = 0;
    // Paths by the tag and value written on them in this session.
    std::map<std::pair<std::string, std::string>, size_t> tags;
    for (const HostArt& art : document.arts())
    {
        if (art.kind != standin_api::kDocArtPath)
        {
            continue;
        }
        ++paths;
        selected += art.selected ? 1 : 0;
        treated += art.segmentWrites > 0 ? 1 : 0;
        if (art.tagCalls > 0)
        {
            ++tagged;
            for (const auto& [name, tag] : art.tags)
            {
                // Keyed by name and value, so a count is the number of paths carrying that exact
                // value.
                ++tags[{name, tag.value}];
            }
        }
    }
    std::ostringstream out;
    out << "paths: " << paths << ", selected: " << selected << ", treated: " << treated
        << ", tagged: " << tagged << "\n";
    for (const auto& [tag, count] : tags)
    {
        const auto& [name, value] = tag;
        const std::string where =
            "tag " + name + " = \"" + value + "\" on " +
            (count == 1 ? "the 1 treated path" : "each of the " + std::to_string(count) + " treated paths");
        double radians = 0.0;
        // A value that parses whole as a number is read as radians: "0.7853981633974483" prints as
        // 45 degrees with the stream's default six significant digits.
        const auto result = std::from_chars(value.data(), value.data() + value.size(), radians);
        if (result.ec == std::errc() && result.ptr == value.data() + value.size())
        {
            out << "angle applied: " << radians * 180.0 / std::numbers::pi
                << " degrees, recorded in radians as the " << where << "\n";
        }
        else
        {
            // A tag whose value is not a number is listed with its count only.
            out << where << "\n";
        }
    }
    return out.str();
}
} // namespace standin
