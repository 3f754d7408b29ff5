// kestrin-host: the stand-in host as a program. It runs one session of the host on a drawing with
// the plug-ins of its Plug-ins folder loaded, and drives them only as a person would: menus, the
// panel, its popup and its buttons.
#include "platform/host/host.h"
#include "platform/host/program/square_session.h"
#include "platform/host/replace_file.h"
#include "platform/host/svg/compare_picture.h"
#include "platform/host/svg/document_json.h"
#include "platform/host/svg/drawing.h"
#include "platform/host/svg/write_replacing.h"
#include "productSettings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// "-" for the drawing is standard input, and for a destination standard output, as for any filter.
const fs::path kStandardStream = "-";

// Whether the two names lead to the same file (through links), whether it exists or not.
bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
    {
        return fs::equivalent(a, b, ec);
    }
    auto resolved = [](const fs::path& p)
    {
        std::error_code ec;
        const fs::path absolute = fs::absolute(p, ec);
        fs::path target = standin::followLinks(absolute);
        if (target.empty())
        {
            target = absolute;
        }
        const fs::path canonical = fs::weakly_canonical(target, ec);
        return ec ? target : canonical;
    };
    return resolved(a) == resolved(b);
}

constexpr const char* kUsageHead = "usage: kestrin-host square IN.svg -o OUT.svg [options]\n"
                                   "\n"
                                   "Opens IN.svg in the stand-in host with the ";
constexpr const char* kUsage =
    " plug-in loaded, selects its paths, shows the\n"
    "plug-in's panel, picks the mode and clicks \"Go\", saves the drawing to OUT.svg and quits.\n"
    "Each subpath of each path or basic shape is one path; one user unit is one point.\n"
    "IN.svg given as - is read from standard input (./- names a file called -).\n"
    "\n"
    "options:\n"
    "  -o, --output OUT.svg     where the squared drawing goes (required); - for standard output\n"
    "  --mode 0..3              the mode picked in the panel's popup: 0 vertical and horizontal,\n"
    "                           1 preferences constrain angle, 2 object's dominant axis,\n"
    "                           3 just collapse control handles (default: the stored mode)\n"
    "  --constrain-angle DEG    the host's constrain angle preference (used by mode 1)\n"
    "  --select all|ID,ID,...   the paths to select: all (default), or the elements with these ids\n"
    "                           and everything inside them\n"
    "  --root DIR               the host's folder: preferences, plug-ins and the user's folders\n"
    "                           (default: $XDG_DATA_HOME/kestrin-host or ~/.local/share/kestrin-host)\n"
    "  --online                 let the plug-in reach the network (off by default: no connection\n"
    "                           and no name lookup is made)\n"
    "  --compare PICTURE.svg    also write a picture of what changed: the drawing before and after\n"
    "                           in two colours, each anchor that moved marked, a legend and a caption;\n"
    "                           - for standard output\n"
    "  --dump                   print the host document after the session as JSON\n"
    "  -h, --help               this text\n"
    "\n"
    "What the program did and the summary (and --dump's JSON) go to standard output, or to standard\n"
    "error when the drawing or the picture goes there. An output or picture already there must be a\n"
    "regular file (through links): a pipe, a device or a folder is refused.\n"
    "\n"
    "exit status: 0 done, 1 the drawing or the session failed, 2 a wrong command line\n";

struct Options
{
    fs::path input;
    fs::path output;
    std::optional<int> mode;
    std::optional<double> constrainAngle;
    std::vector<std::string> select;
    fs::path root;
    bool online = false;
    std::optional<fs::path> compare;
    bool dump = false;
};

[[noreturn]] void usageError(const std::string& message)
{
    std::cerr << "kestrin-host: " << message << " (see kestrin-host --help)\n";
    std::exit(2);
}

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "kestrin-host: " << message << "\n";
    std::exit(1);
}

// The host keeps the angle for later runs, so only an angle a person could mean gets there.
double parseAngle(const std::string& text, const std::string& option)
{
    constexpr double kLimit = 360.0;
    // from_chars takes a minus sign only; a plus sign is as much a number's sign.
    std::string_view number = text;
    if (number.starts_with('+') && !number.starts_with("+-"))
    {
        number.remove_prefix(1);
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || result.ec != std::errc() || result.ptr != number.data() + number.size() ||
        !std::isfinite(value) || std::fabs(value) > kLimit)
    {
        usageError(option + " wants an angle from -360 to 360 degrees, not \"" + text + "\"");
    }
    return value;
}

fs::path defaultRoot()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    {
        return fs::path(data) / "kestrin-host";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    {
        return fs::path(home) / ".local" / "share" / "kestrin-host";
    }
    fail("no home folder to keep the host's files in; give one with --root");
}

// Help wherever it is asked for; otherwise the command comes first.
void checkCommand(const std::vector<std::string>& args)
{
    for (const std::string& a : args)
    {
        if (a == "-h" || a == "--help")
        {
            std::cout << kUsageHead << settings::productName << kUsage;
            std::exit(0);
        }
    }
    if (args.empty())
    {
        usageError("no command given");
    }
    if (args[0] != "square")
    {
        usageError("unknown command \"" + args[0] + "\"");
    }
}

int parseMode(const std::string& v)
{
    if (v.size() != 1 || v[0] < '0' || v[0] > '3')
    {
        usageError("--mode wants 0, 1, 2 or 3, not \"" + v + "\"");
    }
    return v[0] - '0';
}

// "all" selects everything (no ids); otherwise ids separated by commas.
std::vector<std::string> parseSelect(const std::string& v)
{
    std::vector<std::string> ids;
    if (v == "all")
    {
        return ids;
    }
    std::stringstream list(v);
    for (std::string id; std::getline(list, id, ',');)
    {
        if (id.empty())
        {
            usageError("--select wants all or ids separated by commas, not \"" + v + "\"");
        }
        ids.push_back(id);
    }
    if (ids.empty())
    {
        usageError("--select wants all or ids separated by commas");
    }
    return ids;
}

// Takes the option at args[i] and its value (moving i past it); false when args[i] is no option.
bool parseOption(const std::vector<std::string>& args, size_t& i, Options& options)
{
    const std::string& a = args[i];
    auto value = [&]() -> const std::string&
    {
        if (i + 1 >= args.size())
        {
            usageError(a + " wants a value");
        }
        return args[++i];
    };
    if (a == "-o" || a == "--output")
    {
        options.output = value();
    }
    else if (a == "--mode")
    {
        options.mode = parseMode(value());
    }
    else if (a == "--constrain-angle")
    {
        options.constrainAngle = parseAngle(value(), a);
    }
    else if (a == "--select")
    {
        options.select = parseSelect(value());
    }
    else if (a == "--root")
    {
        options.root = value();
    }
    else if (a == "--compare")
    {
        options.compare = fs::path(value());
    }
    else if (a == "--online")
    {
        options.online = true;
    }
    else if (a == "--dump")
    {
        options.dump = true;
    }
    else if (a.size() > 1 && a[0] == '-')
    {
        usageError("unknown option " + a);
    }
    else
    {
        return false;
    }
    return true;
}

// What the options say together: one drawing, an output, a compare picture that replaces neither.
void checkTogether(Options& options, const std::vector<std::string>& inputs)
{
    if (inputs.size() != 1)
    {
        usageError(inputs.empty() ? "no drawing given" : "one drawing at a time");
    }
    options.input = inputs[0];
    if (options.output.empty())
    {
        usageError("no output given (-o OUT.svg)");
    }
    if (options.compare && *options.compare == kStandardStream && options.output == kStandardStream)
    {
        usageError("the drawing and the compare picture cannot both go to standard output");
    }
    const bool compareToFile = options.compare && *options.compare != kStandardStream;
    if (compareToFile && options.output != kStandardStream && sameFile(*options.compare, options.output))
    {
        usageError("the compare picture and the output are the same file");
    }
    if (compareToFile && options.input != kStandardStream && sameFile(*options.compare, options.input))
    {
        usageError("the compare picture would replace the drawing itself");
    }
    if (options.root.empty())
    {
        options.root = defaultRoot();
    }
}

Options parse(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    checkCommand(args);
    Options options;
    std::vector<std::string> inputs;
    for (size_t i = 1; i < args.size(); ++i)
    {
        if (!parseOption(args, i, options))
        {
            inputs.push_back(args[i]);
        }
    }
    checkTogether(options, inputs);
    return options;
}

// Renaming a new file over a pipe, a device or a socket would destroy what other programs use: a
// destination already there (links followed) must be a regular file. A folder, a loop of links or a
// missing file pass here for the save's own checks to name.
bool regularOrMissing(const fs::path& destination, std::string& error)
{
    struct stat info
    {
    };
    if (::stat(destination.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
    {
        return true;
    }
    const char* kind = S_ISFIFO(info.st_mode)   ? "a named pipe"
                       : S_ISCHR(info.st_mode)  ? "a character device"
                       : S_ISBLK(info.st_mode)  ? "a block device"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "of an unknown kind";
    error = destination.string() + ": is not a regular file (" + kind + "); not replaced";
    return false;
}

// Every byte of standard input, read to its end.
bool readStandardInput(std::string& text)
{
    char buffer[1 << 16];
    for (;;)
    {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
        {
            return true;
        }
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

std::unique_ptr<standin::svg::Drawing> openDrawing(const fs::path& input, std::string& error)
{
    if (input != kStandardStream)
    {
        return standin::svg::Drawing::open(input, error);
    }
    std::string text;
    if (!readStandardInput(text))
    {
        error = "standard input cannot be read";
        return nullptr;
    }
    return standin::svg::Drawing::fromText(text, "standard input", error);
}

// One of the files the program writes: the drawing or the compare picture.
struct Destination
{
    fs::path path;
    std::string text;
    // "the drawing" or "the compare picture".
    std::string what;
    bool written = false;
};

// The transcript's line for a destination once the writing is over.
std::string writtenOrNot(const Destination& d)
{
    if (d.path == kStandardStream)
    {
        return (d.written ? "wrote " : "did not write ") + d.what + " to standard output";
    }
    if (d.what == "the drawing")
    {
        return d.written ? "saved " + d.path.string()
                         : "did not save " + d.path.string() + "; it is left as it was";
    }
    return d.written ? "wrote " + d.what + " " + d.path.string()
                     : "did not write " + d.what + " " + d.path.string() + "; it is left as it was";
}

// Writes every destination to its new file, then the one that goes to standard output, and only
// when all of them are complete puts the files in their places: a failure before replaces none. The
// first destination (the drawing) is replaced last, so nothing else that fails can follow it.
bool writeDestinations(std::vector<Destination>& destinations, std::string& error, std::string& notice)
{
    std::vector<std::optional<standin::svg::PendingSave>> pending(destinations.size());
    for (size_t i = 0; i < destinations.size(); ++i)
    {
        if (destinations[i].path != kStandardStream &&
            !pending[i].emplace(destinations[i].path, destinations[i].text).written())
        {
            error = pending[i]->error();
            return false;
        }
    }
    for (Destination& d : destinations)
    {
        if (d.path == kStandardStream)
        {
            std::cout.write(d.text.data(), static_cast<std::streamsize>(d.text.size())).flush();
            if (!std::cout)
            {
                error = "cannot write " + d.what + " to standard output";
                return false;
            }
            d.written = true;
        }
    }
    for (size_t i = destinations.size(); i-- > 0;)
    {
        if (pending[i])
        {
            if (!pending[i]->putInPlace())
            {
                error = pending[i]->error();
                return false;
            }
            destinations[i].written = true;
            if (!pending[i]->notice().empty())
            {
                notice = pending[i]->notice();
            }
        }
    }
    return true;
}

// Shapes the drawing holds but does not draw by themselves: none of them was placed.
std::string leftAsTheyAre(const standin::svg::Drawing& drawing)
{
    auto shapes = [](size_t n) { return std::to_string(n) + (n == 1 ? " shape" : " shapes"); };
    std::string out;
    if (const size_t n = drawing.shapesInDefinitions(); n > 0)
    {
        out += "left as they are: " + shapes(n) +
               " in defs, symbol, clipPath, mask, pattern or marker (drawn only where used)\n";
    }
    if (const size_t n = drawing.shapesNotChosen(); n > 0)
    {
        out += "left as they are: " + shapes(n) + " in the children a switch does not draw\n";
    }
    return out;
}

// A large drawing's reader and writer touch some tens of MB: in 4 KiB pages, faulting them in costs
// more than the work itself. The heap grows in one large step whose pages the kernel may back with
// 2 MiB pages (where transparent huge pages are left to the program's advice).
void useLargePagesForTheHeap()
{
    constexpr size_t kStep = size_t{64} << 20;
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    mallopt(M_TOP_PAD, static_cast<int>(kStep));
    // Kept from the optimiser, which may drop a block freed unused: it is what grows the heap.
    void* volatile grow = malloc(1 << 20);
    free(grow);
    const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t from = (top - kStep + kLargePage - 1) & ~(kLargePage - 1);
    if (top != static_cast<uintptr_t>(-1) && top > kStep && from < top)
    {
        madvise(reinterpret_cast<void*>(from), top - from, MADV_HUGEPAGE);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // One short run: memory freed midway (a large drawing's text, tree and buffers) is kept for
    // what comes next instead of going back to the system and being faulted in afresh.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    useLargePagesForTheHeap();
    const Options options = parse(argc, argv);
    standin::removeUnfinishedSavesOnStopSignals();
    // A file size limit (ulimit -f) then fails a write as a full disk does, which the save reports,
    // instead of ending the program midway.
    ::signal(SIGXFSZ, SIG_IGN);

    const bool fromStandardInput = options.input == kStandardStream;
    const std::string inputName = fromStandardInput ? "standard input" : options.input.string();
    std::string error;
    std::unique_ptr<standin::svg::Drawing> drawing = openDrawing(options.input, error);
    if (!drawing)
    {
        fail(error);
    }
    for (const std::string& notice : drawing->notices())
    {
        std::cerr << "kestrin-host: " << inputName << ": " << notice << "\n";
    }

    // Both destinations are checked before the host starts: a picture that cannot be written must
    // not come after a drawing already replaced.
    for (const fs::path* destination : {&options.output, options.compare ? &*options.compare : nullptr})
    {
        if (destination != nullptr && *destination != kStandardStream &&
            (!regularOrMissing(*destination, error) || !standin::svg::canReplace(*destination, error)))
        {
            fail(error);
        }
    }
    // What the program reports stays off a drawing or picture written to standard output.
    const bool toStandardOutput = options.output == kStandardStream || options.compare == kStandardStream;
    std::ostream& report = toStandardOutput ? std::cerr : std::cout;

    standin::SquareSession::Settings settings;
    settings.root = options.root;
    settings.module = KESTRIN_MODULE_FILE;
    settings.online = options.online;
    settings.mode = options.mode;
    settings.constrainAngle = options.constrainAngle;
    standin::SquareSession session(settings);
    if (!session.start(error))
    {
        fail(error);
    }
    standin::Document& document =
        session.openDocument(fromStandardInput ? inputName : options.input.filename().string());
    if (!drawing->placeInto(document, options.select, error))
    {
        fail(inputName + ": " + error);
    }
    if (!session.square(error))
    {
        fail(error);
    }
    std::vector<Destination> destinations(1);
    destinations[0].path = options.output;
    destinations[0].what = "the drawing";
    bool written = true;
    if (options.output == kStandardStream)
    {
        destinations[0].text = drawing->text();
    }
    else
    {
        written = drawing->textToSave(options.output, destinations[0].text, error);
    }
    if (options.compare)
    {
        destinations.push_back(
            {*options.compare, standin::svg::comparePicture(*drawing), "the compare picture", false});
    }
    std::string notice;
    written = written && writeDestinations(destinations, error, notice);
    for (const Destination& d : destinations)
    {
        session.note(writtenOrNot(d));
    }
    // The document goes with the host: what is printed about it is taken before the host quits.
    const std::string summary = session.summary(document);
    const std::string json = options.dump ? standin::svg::documentJson(*drawing) : std::string();
    session.quit();

    if (!notice.empty())
    {
        std::cerr << "kestrin-host: " << notice << "\n";
    }
    // Whatever was or was not written, the user is told it.
    report << session.transcript() << summary << leftAsTheyAre(*drawing) << json;
    if (!written)
    {
        fail(error);
    }
    return 0;
}
