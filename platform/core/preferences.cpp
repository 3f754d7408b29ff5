#include "platform/core/preferences.h"

#include "platform/core/files.h"
#include "platform/core/host_link.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hdi::core
{
struct PrefNode
{
    enum class Kind
    {
        null,
        boolean,
        integer,
        real,
        string,
        array,
        object
    };
    Kind kind = Kind::null;
    bool flag = false;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
    std::vector<std::shared_ptr<PrefNode>> items;
    // std::map orders names by byte value, which is the order the writer needs.
    std::map<std::string, std::shared_ptr<PrefNode>> members;

    static std::shared_ptr<PrefNode> make(Kind kind)
    {
        auto node = std::make_shared<PrefNode>();
        node->kind = kind;
        return node;
    }
};

struct PrefsDocument
{
    std::shared_ptr<PrefNode> root;
    // The bytes of a file that gave no document, kept beside it before the first save replaces it.
    std::optional<std::string> unparsedText;
    PrefNode& prefs() { return *root->members.at("Prefs"); }
};

namespace
{
// Deeper documents than this are refused like unparsable ones; the plug-in's own is two deep.
constexpr int kMaxDepth = 200;

std::shared_ptr<PrefNode> fromJson(const nlohmann::json& value, int depth)
{
    if (depth > kMaxDepth)
    {
        return nullptr;
    }
    using Kind = PrefNode::Kind;
    switch (value.type())
    {
    case nlohmann::json::value_t::boolean:
    {
        auto node = PrefNode::make(Kind::boolean);
        node->flag = value.get<bool>();
        return node;
    }
    case nlohmann::json::value_t::number_integer:
    {
        auto node = PrefNode::make(Kind::integer);
        node->integer = value.get<int64_t>();
        return node;
    }
    case nlohmann::json::value_t::number_unsigned:
    {
        const auto u = value.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        {
            auto node = PrefNode::make(Kind::integer);
            node->integer = static_cast<int64_t>(u);
            return node;
        }
        auto node = PrefNode::make(Kind::real);
        node->real = static_cast<double>(u);
        return node;
    }
    case nlohmann::json::value_t::number_float:
    {
        auto node = PrefNode::make(Kind::real);
        node->real = value.get<double>();
        return node;
    }
    case nlohmann::json::value_t::string:
    {
        auto node = PrefNode::make(Kind::string);
        node->text = value.get<std::string>();
        return node;
    }
    case nlohmann::json::value_t::array:
    {
        auto node = PrefNode::make(Kind::array);
        for (const auto& item : value)
        {
            auto child = fromJson(item, depth + 1);
            if (child == nullptr)
            {
                return nullptr;
            }
            node->items.push_back(std::move(child));
        }
        return node;
    }
    case nlohmann::json::value_t::object:
    {
        auto node = PrefNode::make(Kind::object);
        for (const auto& [name, item] : value.items())
        {
            auto child = fromJson(item, depth + 1);
            if (child == nullptr)
            {
                return nullptr;
            }
            node->members[name] = std::move(child);
        }
        return node;
    }
    default:
        return PrefNode::make(Kind::null);
    }
}

// A document from the file's text: a new one when the text is not an object holding an object
// "Prefs" (a document without "Prefs" gets an empty one).
std::shared_ptr<PrefsDocument> parseDocument(const std::string& text)
{
    auto doc = std::make_shared<PrefsDocument>();
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object())
    {
        doc->root = fromJson(parsed, 0);
    }
    if (doc->root != nullptr)
    {
        auto it = doc->root->members.find("Prefs");
        if (it == doc->root->members.end())
        {
            doc->root->members["Prefs"] = PrefNode::make(PrefNode::Kind::object);
        }
        else if (it->second->kind != PrefNode::Kind::object)
        {
            doc->root = nullptr;
        }
    }
    if (doc->root == nullptr)
    {
        if (!text.empty())
        {
            doc->unparsedText = text;
        }
        doc->root = PrefNode::make(PrefNode::Kind::object);
        doc->root->members["Prefs"] = PrefNode::make(PrefNode::Kind::object);
    }
    auto& prefs = doc->prefs().members;
    if (prefs.find("__vn") == prefs.end())
    {
        prefs["__vn"] = PrefNode::make(PrefNode::Kind::integer);
    }
    if (prefs.find("__vs") == prefs.end())
    {
        prefs["__vs"] = PrefNode::make(PrefNode::Kind::string);
    }
    if (prefs.find("SaveCount") == prefs.end())
    {
        prefs["SaveCount"] = PrefNode::make(PrefNode::Kind::integer);
    }
    return doc;
}

int64_t roundToInteger(double value)
{
    // Halves away from zero; beyond the range of a 64-bit integer the nearest end.
    const double rounded = std::round(value);
    if (std::isnan(rounded))
    {
        return 0;
    }
    if (rounded >= 9223372036854775808.0)
    {
        return std::numeric_limits<int64_t>::max();
    }
    if (rounded < -9223372036854775808.0)
    {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

void writeString(std::string& out, const std::string& text)
{
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (byte < 0x20)
            {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0x0f];
            }
            else
            {
                out += c;
            }
        }
    }
    out += '"';
}

void writeReal(std::string& out, double value)
{
    // "%.15lf", then trailing zeros and a trailing point cut; never an exponent.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 15);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (text.find('.') != std::string::npos)
    {
        while (!text.empty() && text.back() == '0')
        {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.')
        {
            text.pop_back();
        }
    }
    // A negative value that rounds to zero keeps its sign, as printf gives it ("-0").
    out += text.empty() ? "0" : text;
}

void writeNode(std::string& out, const PrefNode& node, int depth)
{
    using Kind = PrefNode::Kind;
    switch (node.kind)
    {
    case Kind::null:
        out += "null";
        break;
    case Kind::boolean:
        out += node.flag ? "true" : "false";
        break;
    case Kind::integer:
        out += std::to_string(node.integer);
        break;
    case Kind::real:
        writeReal(out, node.real);
        break;
    case Kind::string:
        writeString(out, node.text);
        break;
    case Kind::array:
    {
        out += '[';
        bool first = true;
        for (const auto& item : node.items)
        {
            out += first ? "" : ",";
            first = false;
            writeNode(out, *item, depth + 1);
        }
        out += ']';
        break;
    }
    case Kind::object:
    {
        if (depth > 0)
        {
            out += '\n';
            out.append(static_cast<std::size_t>(depth), '\t');
        }
        out += "{\n";
        bool first = true;
        for (const auto& [name, member] : node.members)
        {
            out += first ? "" : ",\n";
            first = false;
            out.append(static_cast<std::size_t>(depth + 1), '\t');
            writeString(out, name);
            out += ':';
            writeNode(out, *member, depth + 1);
        }
        out += '\n';
        out.append(static_cast<std::size_t>(depth), '\t');
        out += '}';
        break;
    }
    }
}

enum class ReadResult
{
    read,
    missing,
    failed
};

// A missing file is told apart from one that exists but cannot be read (permissions, an I/O error,
// a folder or a pipe in its place): only the first may start over with a new document. Opened
// without blocking, so a pipe standing there cannot hold the host.
ReadResult readFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return ReadResult::failed;
    }
    std::string contents;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            ::close(fd);
            return ReadResult::failed;
        }
        if (n == 0)
        {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    text = std::move(contents);
    return ReadResult::read;
}

// A save cut off between its temporary file and the rename leaves the temporary behind: the next
// save removes those beside the path. A temporary of another process that still runs may be a
// save in progress and is left alone.
void removeLeftoverTemporaries(const std::string& path)
{
    const std::filesystem::path target(path);
    const std::string name = target.filename().string();
    std::error_code ec;
    std::filesystem::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    {
        const pid_t owner = temporaryOwner(it->path().filename().string(), name);
        if (owner <= 0 || (owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM)))
        {
            continue;
        }
        struct stat info;
        if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
        {
            ::unlink(it->path().c_str());
        }
    }
}

// The whole text goes to a new file beside the target, reaches the disk, and only then takes the
// target's place, so a crash or a full disk never leaves a cut-off file behind. Links: whatever
// stands at the path is replaced, never opened. Bits: a file there passes on its permissions.
// Syncing: always. Failure: the path as it was.
bool replaceKeepingMode(const std::string& path, const std::string& text)
{
    removeLeftoverTemporaries(path);
    ReplaceOptions options;
    options.keepMode = true;
    return replaceAtPath(path, std::string_view(text), options);
}

// As replaceKeepingMode, but a link at the path is written through: the new file goes beside the
// link's target and replaces that.
bool replaceThroughLinks(const std::string& path, const std::string& text)
{
    const std::string target = followLinks(path);
    return !target.empty() && replaceKeepingMode(target, text);
}

// The plug-in keeps its context with the host while the host still offers it the plug-ins suite;
// asked afresh each time, never from the cache.
bool hasContext()
{
    const SPBasicSuite* basic = hostlink::basicSuite();
    const void* suite = nullptr;
    if (basic == nullptr ||
        basic->AcquireSuite(kSPPluginsSuite, kSPPluginsSuiteVersion, &suite) != kSPNoError)
    {
        return false;
    }
    basic->ReleaseSuite(kSPPluginsSuite, kSPPluginsSuiteVersion);
    return true;
}

// Binds to the member when it has one of the kinds, else creates it with the default; a member of
// another kind leaves the handle on a detached copy of the default.
template <class Make>
bool bind(PrefsDocument* doc, const std::string& key, std::initializer_list<PrefNode::Kind> kinds,
          Make makeDefault, std::shared_ptr<PrefNode>& handle)
{
    if (doc == nullptr)
    {
        return false;
    }
    auto& members = doc->prefs().members;
    auto it = members.find(key);
    if (it == members.end())
    {
        handle = makeDefault();
        members[key] = handle;
        return true;
    }
    for (auto kind : kinds)
    {
        if (it->second->kind == kind)
        {
            handle = it->second;
            return true;
        }
    }
    handle = makeDefault();
    return false;
}
} // namespace

std::string StringPref::value() const
{
    return node_ != nullptr ? node_->text : std::string();
}

bool StringPref::setValue(const std::string& value)
{
    if (node_ == nullptr)
    {
        return false;
    }
    node_->text = value;
    return true;
}

int64_t NumberPref::value() const
{
    if (node_ == nullptr)
    {
        return 0;
    }
    return node_->kind == PrefNode::Kind::real ? roundToInteger(node_->real) : node_->integer;
}

bool NumberPref::setValue(int64_t value)
{
    if (node_ == nullptr)
    {
        return false;
    }
    node_->kind = PrefNode::Kind::integer;
    node_->integer = value;
    node_->real = 0.0;
    return true;
}

bool BoolPref::value() const
{
    return node_ != nullptr && node_->flag;
}

bool BoolPref::setValue(bool value)
{
    if (node_ == nullptr)
    {
        return false;
    }
    node_->flag = value;
    return true;
}

bool Preferences::load(const std::string& path)
{
    if (!hasContext())
    {
        return false;
    }
    std::string text;
    if (readFile(path, text) == ReadResult::failed)
    {
        return false;
    }
    doc_ = parseDocument(text);
    return true;
}

bool Preferences::reload(const std::string& path)
{
    return load(path);
}

bool Preferences::save(const std::string& path)
{
    if (doc_ == nullptr)
    {
        return false;
    }
    // A file that gave no document is about to be replaced: keep its bytes once beside it, so a
    // hand edit with a slip can be recovered. Without that copy the file stays as it is.
    if (doc_->unparsedText)
    {
        const std::string target = followLinks(path);
        if (target.empty() || !replaceKeepingMode(target + ".unreadable", *doc_->unparsedText))
        {
            return false;
        }
        doc_->unparsedText.reset();
    }
    auto& count = doc_->prefs().members["SaveCount"];
    if (count == nullptr || (count->kind != PrefNode::Kind::integer && count->kind != PrefNode::Kind::real))
    {
        count = PrefNode::make(PrefNode::Kind::integer);
    }
    const int64_t saves = count->kind == PrefNode::Kind::real ? roundToInteger(count->real) : count->integer;
    count->kind = PrefNode::Kind::integer;
    count->integer = saves == std::numeric_limits<int64_t>::max() ? saves : saves + 1;
    return replaceThroughLinks(path, text());
}

bool Preferences::getString(const std::string& key, const std::string& defaultValue, StringPref& pref)
{
    return bind(
        doc_.get(), key, {PrefNode::Kind::string},
        [&]
        {
            auto node = PrefNode::make(PrefNode::Kind::string);
            node->text = defaultValue;
            return node;
        },
        pref.node_);
}

bool Preferences::getNumber(const std::string& key, int64_t defaultValue, NumberPref& pref)
{
    return bind(
        doc_.get(), key, {PrefNode::Kind::integer, PrefNode::Kind::real},
        [&]
        {
            auto node = PrefNode::make(PrefNode::Kind::integer);
            node->integer = defaultValue;
            return node;
        },
        pref.node_);
}

bool Preferences::getBool(const std::string& key, bool defaultValue, BoolPref& pref)
{
    return bind(
        doc_.get(), key, {PrefNode::Kind::boolean},
        [&]
        {
            auto node = PrefNode::make(PrefNode::Kind::boolean);
            node->flag = defaultValue;
            return node;
        },
        pref.node_);
}

bool Preferences::remove(const std::string& key)
{
    return doc_ != nullptr && doc_->prefs().members.erase(key) > 0;
}

std::string Preferences::text() const
{
    std::string out;
    if (doc_ != nullptr)
    {
        writeNode(out, *doc_->root, 0);
    }
    return out;
}
} // namespace hdi::core
