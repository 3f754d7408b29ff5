#include "platform/host/host.h"

#include "platform/host/documents.h"
#include "platform/host/replace_file.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace standin
{
namespace
{
// Set by the constructor and cleared by the destructor; every C entry point fails with
// kSPBadParameterError while it is null.
Host* gCurrent = nullptr;

// Declared ahead so the two constant tables below can hold their addresses.
SPErr acquireSuite(const char* name, int32_t version, const void** suite);
SPErr releaseSuite(const char* name, int32_t version);
SPErr getPluginName(SPPluginRef plugin, char* buffer, int32_t bufferSize);

const SPBasicSuite kBasic = {&acquireSuite, &releaseSuite};
const SPPluginsSuite kPlugins = {&getPluginName};
} // namespace

// The host's side of "Stand-in App Suite".
class Host::App final : public standin_api::AppSuite
{
public:
    explicit App(Host& host) : host_(host) {}
    int32_t majorVersion() override { return host_.majorVersion(); }
    bool getIntegerPref(const std::string& prefix, const std::string& name, int32_t& out) override
    {
        return host_.getIntegerPref(prefix, name, out);
    }
    bool putIntegerPref(const std::string& prefix, const std::string& name, int32_t value) override
    {
        return host_.putIntegerPref(prefix, name, value);
    }
    bool getRealPref(const std::string& prefix, const std::string& name, double& out) override
    {
        return host_.getRealPref(prefix, name, out);
    }
    bool putRealPref(const std::string& prefix, const std::string& name, double value) override
    {
        return host_.putRealPref(prefix, name, value);
    }
    void showAlert(const std::string& message) override { host_.showAlert(message); }
    void loadFontCache() override { host_.loadFontCache(); }
    void clearFontCache() override { host_.clearFontCache(); }
    bool openUrl(const std::string& url) override { return host_.openUrl(url); }
    void pushContext() override { host_.pushContext(); }
    void popContext() override { host_.popContext(); }
    std::string userName() override { return host_.userName(); }
    std::string userOrganization() override { return host_.userOrganization(); }
    int64_t nowMicroseconds() override { return host_.nowMicroseconds(); }
    int32_t utcOffsetSeconds() override { return host_.utcOffsetSeconds(); }
    // The plug-in's log lines land in the host's own log.
    void writeLog(const std::string& line) override { host_.log(line); }

private:
    Host& host_;
};

// The host's side of "Stand-in Notifier Suite".
class Host::Notifiers final : public standin_api::NotifierSuite
{
public:
    explicit Notifiers(Host& host) : host_(host) {}
    standin_api::NotifierHandle addNotifier(SPPluginRef plugin, const std::string& name,
                                            const std::string& type) override
    {
        return host_.addNotifier(plugin, name, type);
    }
    bool removeNotifier(standin_api::NotifierHandle notifier) override
    {
        return host_.removeNotifier(notifier);
    }

private:
    Host& host_;
};

// The host's side of "Stand-in Network Suite".
class Host::Network final : public standin_api::NetworkSuite
{
public:
    explicit Network(Host& host) : host_(host) {}
    standin_api::NetworkSettings settings() override
    {
        // Each call to settings counts as one started request and is noted in the running dialog's
        // log.
        ++host_.networkRequests_;
        host_.dialogs().note("network request started");
        return host_.networkSettings();
    }

private:
    Host& host_;
};

namespace
{
SPErr acquireSuite(const char* name, int32_t version, const void** suite)
{
    if (gCurrent == nullptr || name == nullptr || suite == nullptr)
    {
        return kSPBadParameterError;
    }
    return gCurrent->acquire(name, version, suite);
}

SPErr releaseSuite(const char* name, int32_t version)
{
    if (gCurrent == nullptr || name == nullptr)
    {
        return kSPBadParameterError;
    }
    return gCurrent->release(name, version);
}

SPErr getPluginName(SPPluginRef plugin, char* buffer, int32_t bufferSize)
{
    if (gCurrent == nullptr || buffer == nullptr || bufferSize <= 0)
    {
        return kSPBadParameterError;
    }
    const std::string name = gCurrent->pluginName(plugin);
    // Truncates to leave room for the terminator, so a buffer of 4 receives "Plu" for a name of
    // "Plugin".
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    // An unknown ref yields an empty name: the buffer holds an empty string and the call still
    // fails.
    return name.empty() ? kSPBadParameterError : kSPNoError;
}
} // namespace

Host::Host(std::filesystem::path root)
    : root_(std::move(root)), appSuite_(std::make_unique<App>(*this)), loop_(std::make_unique<EventLoop>())
{
    // The static pointer can serve only one host, so a second live host is refused.
    if (gCurrent != nullptr)
    {
        throw std::logic_error("only one stand-in host may run at a time");
    }
    gCurrent = this;
    std::filesystem::create_directories(root_);
    // A missing store file leaves the preferences empty; the result is not checked.
    loadPrefs();
    offerSuite(standin_api::kAppSuite, standin_api::kAppSuiteVersion,
               static_cast<standin_api::AppSuite*>(appSuite_.get()));
    ui_ = std::make_unique<UserInterface>();
    // While a modal dialog idles, queued main-thread work runs, so posts made during a dialog are
    // not held back until it closes.
    ui_->dialogs().setIdleWork([this] { loop_->runPending(); });
    ui_->widgets().setDelivery(
        [this](standin_api::UIHandle widget, standin_api::UIEvent event)
        {
            UIWidgetMessage message{};
            message.widget = widget;
            message.event = static_cast<int32_t>(event);
            // A widget event has no single addressee, so it goes to whichever plug-in claims it.
            sendToOwner(kUICaller, kUIWidgetEventSelector, message.d);
        });
    offerSuite(standin_api::kUISuite, standin_api::kUISuiteVersion,
               static_cast<standin_api::UISuite*>(ui_.get()));
    folders_ = std::make_unique<Folders>(root_);
    offerSuite(standin_api::kFolderSuite, standin_api::kFolderSuiteVersion,
               static_cast<standin_api::FolderSuite*>(folders_.get()));
    menus_ = std::make_unique<Menus>();
    menus_->setDelivery(
        [this](standin_api::MenuHandle item)
        {
            AIMenuMessage message{};
            message.item = item;
            sendToOwner(kAIMenuCaller, kAIGoMenuItemSelector, message.d);
        });
    offerSuite(standin_api::kMenuSuite, standin_api::kMenuSuiteVersion,
               static_cast<standin_api::MenuSuite*>(menus_.get()));
    offerSuite(standin_api::kLoopSuite, standin_api::kLoopSuiteVersion,
               static_cast<standin_api::LoopSuite*>(loop_.get()));
    networkSuite_ = std::make_unique<Network>(*this);
    offerSuite(standin_api::kNetworkSuite, standin_api::kNetworkSuiteVersion,
               static_cast<standin_api::NetworkSuite*>(networkSuite_.get()));
    documents_ = std::make_unique<Documents>(*this);
    notifierSuite_ = std::make_unique<Notifiers>(*this);
    offerSuite(standin_api::kNotifierSuite, standin_api::kNotifierSuiteVersion,
               static_cast<standin_api::NotifierSuite*>(notifierSuite_.get()));
    // Offered from the file-level table, which lives for the whole program.
    offerSuite(kSPPluginsSuite, kSPPluginsSuiteVersion, &kPlugins);
}

SPPluginRef Host::addPlugin(const std::string& name, PluginMainProc main)
{
    // Each plug-in is boxed, so its address, which serves as its ref, stays the same while the
    // vector grows.
    plugins_.push_back(std::make_unique<Plugin>(Plugin{name, main}));
    return reinterpret_cast<SPPluginRef>(plugins_.back().get());
}

void Host::removePlugin(SPPluginRef plugin)
{
    // Subscriptions go first so notify never sends to a removed ref.
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.plugin == plugin; });
    std::erase_if(plugins_, [&](const auto& p) { return reinterpret_cast<SPPluginRef>(p.get()) == plugin; });
}

std::vector<SPPluginRef> Host::plugins() const
{
    std::vector<SPPluginRef> refs;
    for (const auto& p : plugins_)
    {
        refs.push_back(reinterpret_cast<SPPluginRef>(p.get()));
    }
    return refs;
}

std::string Host::pluginName(SPPluginRef plugin) const
{
    for (const auto& p : plugins_)
    {
        if (reinterpret_cast<SPPluginRef>(p.get()) == plugin)
        {
            return p->name;
        }
    }
    return {};
}

SPErr Host::send(SPPluginRef plugin, const char* caller, const char* selector, SPMessageData& message)
{
    auto it = std::find_if(plugins_.begin(), plugins_.end(),
                           [&](const auto& p) { return reinterpret_cast<SPPluginRef>(p.get()) == plugin; });
    // A plug-in without a main entry counts as unknown.
    if (it == plugins_.end() || (*it)->main == nullptr)
    {
        return kSPBadParameterError;
    }
    // The header is overwritten on every send, so a message reused across plug-ins carries the
    // right self each time.
    message.apiVersion = kPluginApiVersion;
    message.self = plugin;
    message.basic = basicSuite();
    return (*it)->main(caller, selector, &message);
}

SPErr Host::sendToOwner(const char* caller, const char* selector, SPMessageData& message)
{
    // A message may make a plug-in load or unload another; walk a copy of the list.
    for (SPPluginRef plugin : plugins())
    {
        const SPErr answer = send(plugin, caller, selector, message);
        // A bad-parameter answer, which send gives for a plug-in removed during the walk, also
        // passes the message on.
        if (answer != kSPUnimplementedError && answer != kSPBadParameterError)
        {
            return answer;
        }
    }
    return kSPUnimplementedError;
}

void Host::notify(const std::string& type)
{
    // A copy, because a plug-in may add or remove subscriptions while handling the notification;
    // message.type points into the copy, which outlives each send.
    const std::vector<Subscription> subscribed = subscriptions_;
    for (const Subscription& s : subscribed)
    {
        if (s.type == type)
        {
            AINotifierMessage message{};
            message.type = s.type.c_str();
            message.notifier = s.handle;
            send(s.plugin, kAINotifierCaller, kAINotifySelector, message.d);
        }
    }
}

void Host::updateMenus()
{
    for (SPPluginRef plugin : plugins())
    {
        // A fresh empty message for each plug-in; answers are ignored.
        SPMessageData message{};
        send(plugin, kAIMenuCaller, kAIUpdateMenuItemSelector, message);
    }
}

standin_api::NotifierHandle Host::addNotifier(SPPluginRef plugin, const std::string& name,
                                              const std::string& type)
{
    static const std::set<std::string> known = {kAIDocumentOpenedNotifier, kAIDocumentClosedNotifier,
                                                kAIApplicationStartedNotifier,
                                                kAIApplicationShutdownNotifier};
    // Only the four listed types and registered plug-ins get a subscription; 0 means refused,
    // since real handles start at 1.
    if (known.count(type) == 0 || pluginName(plugin).empty())
    {
        return 0;
    }
    // Handles only grow and are never reused, even after removal.
    subscriptions_.push_back(Subscription{nextNotifier_++, plugin, name, type});
    return subscriptions_.back().handle;
}

bool Host::removeNotifier(standin_api::NotifierHandle notifier)
{
    // True when any subscription had this handle.
    return std::erase_if(subscriptions_, [&](const Subscription& s) { return s.handle == notifier; }) != 0;
}

void Host::setClock(std::optional<int64_t> microsecondsSinceEpoch, std::optional<int32_t> utcOffsetSeconds)
{
    fixedMicros_ = microsecondsSinceEpoch;
    fixedOffset_ = utcOffsetSeconds;
}

int64_t Host::nowMicroseconds() const
{
    if (fixedMicros_)
    {
        return *fixedMicros_;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int32_t Host::utcOffsetSeconds() const
{
    if (fixedOffset_)
    {
        return *fixedOffset_;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r and tm_gmtoff are POSIX calls; if the conversion fails the offset is taken as 0.
    if (::localtime_r(&now, &local) == nullptr)
    {
        return 0;
    }
    return static_cast<int32_t>(local.tm_gmtoff);
}

Host::~Host()
{
    // Clearing the pointer lets a later host be built in the same process.
    gCurrent = nullptr;
}

bool Host::openUrl(const std::string& url)
{
    // An empty address is refused and not recorded.
    if (url.empty())
    {
        return false;
    }
    openedUrls_.push_back(url);
    dialogs().note("opened address " + url);
    return true;
}

void Host::popContext()
{
    // A pop with nothing pushed keeps the depth at 0 and is counted instead.
    if (contextDepth_ == 0)
    {
        ++unbalancedPops_;
        return;
    }
    --contextDepth_;
}

Host* Host::current()
{
    return gCurrent;
}

const SPBasicSuite* Host::basicSuite() const
{
    return &kBasic;
}

void Host::offerSuite(const std::string& name, int32_t version, const void* suite)
{
    // Offering the same name and version again replaces the earlier pointer.
    suites_[name].versions[version] = suite;
}

void Host::withdrawSuite(const std::string& name, int32_t version)
{
    if (auto it = suites_.find(name); it != suites_.end())
    {
        // Only the version goes away; the name's entry stays, which keeps the cached pointer in
        // named valid.
        it->second.versions.erase(version);
    }
}

int Host::acquiredCount(const std::string& name) const
{
    auto it = suites_.find(name);
    return it == suites_.end() ? 0 : it->second.acquired;
}

Host::SuiteName* Host::named(const char* name)
{
    // A plug-in acquires and releases one suite per call, over and over: the last name found
    // answers without hashing. Entries are never erased, so the pointer stays good.
    const std::string_view wanted(name);
    if (recent_ != nullptr && wanted == recentName_)
    {
        return recent_;
    }
    auto it = suites_.find(wanted);
    if (it == suites_.end())
    {
        return nullptr;
    }
    // The name is copied from the key; pointers to unordered_map elements survive rehashing, so
    // recent_ stays usable as the map grows.
    recentName_ = it->first;
    recent_ = &it->second;
    return recent_;
}

SPErr Host::acquire(const char* name, int32_t version, const void** suite)
{
    SuiteName* named = this->named(name);
    if (named == nullptr)
    {
        return kSPSuiteNotFound;
    }
    // The version must match exactly; a newer one offered does not answer an older request.
    auto offered = named->versions.find(version);
    if (offered == named->versions.end())
    {
        return kSPSuiteNotFound;
    }
    *suite = offered->second;
    // The count rises per acquire, so one plug-in acquiring twice counts twice.
    ++named->acquired;
    return kSPNoError;
}

SPErr Host::release(const char* name, int32_t version)
{
    SuiteName* named = this->named(name);
    // Releasing a name or version that was never offered, or was withdrawn, is an error and leaves
    // the count alone.
    if (named == nullptr || named->versions.count(version) == 0)
    {
        return kSPSuiteNotFound;
    }
    --named->acquired;
    return kSPNoError;
}

bool Host::getIntegerPref(const std::string& prefix, const std::string& name, int32_t& out)
{
    // A failing pair fails reads of both kinds, while puts to it still succeed.
    if (failingPrefs_.count({prefix, name}) != 0)
    {
        return false;
    }
    auto it = prefs_.find({prefix, name});
    if (it == prefs_.end())
    {
        // A preference never stored reads as 0 and succeeds.
        out = 0;
        return true;
    }
    if (!it->second.isReal)
    {
        out = it->second.integer;
        return true;
    }
    // A real is cut toward zero; one that does not fit (or is not a number) cannot be read.
    const double real = it->second.real;
    if (!(real > -2147483649.0 && real < 2147483648.0))
    {
        return false;
    }
    // The cast truncates: -3.7 becomes -3, and 2147483647.9 becomes 2147483647.
    out = static_cast<int32_t>(real);
    return true;
}

bool Host::putIntegerPref(const std::string& prefix, const std::string& name, int32_t value)
{
    // The map changes even when the save then fails; the result reports only the save.
    prefs_[{prefix, name}] = PrefValue{false, value, 0.0};
    return savePrefs();
}

bool Host::getRealPref(const std::string& prefix, const std::string& name, double& out)
{
    if (failingPrefs_.count({prefix, name}) != 0)
    {
        return false;
    }
    auto it = prefs_.find({prefix, name});
    // A stored integer is read as a real without loss, 12 giving 12.0.
    out = it == prefs_.end() ? 0.0 : (it->second.isReal ? it->second.real : it->second.integer);
    return true;
}

bool Host::putRealPref(const std::string& prefix, const std::string& name, double value)
{
    prefs_[{prefix, name}] = PrefValue{true, 0, value};
    return savePrefs();
}

namespace
{
// One preference a line: kind, prefix, name and value, separated by tabs; tabs, line feeds and
// backslashes inside names are escaped.
std::string escapeField(const std::string& text)
{
    // For example a name holding a tab becomes a backslash followed by t, so no field can contain
    // the separator.
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescapeField(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            ++i;
            // Any other escaped character stands for itself, so two backslashes give one; a lone
            // backslash at the end is kept as it is.
            out += text[i] == 't' ? '\t' : (text[i] == 'n' ? '\n' : text[i]);
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}
} // namespace

bool Host::loadPrefs()
{
    std::ifstream in(prefsFile());
    if (!in)
    {
        return false;
    }
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Splits at every tab; escaping guarantees names hold none, so a well-formed line gives
        // exactly four fields.
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start))
        {
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        fields.push_back(line.substr(start));
        // Lines of another shape or kind are skipped, not treated as errors.
        if (fields.size() != 4 || (fields[0] != "i" && fields[0] != "r"))
        {
            continue;
        }
        PrefValue value;
        value.isReal = fields[0] == "r";
        const char* first = fields[3].data();
        const char* last = first + fields[3].size();
        auto result = value.isReal ? std::from_chars(first, last, value.real)
                                   : std::from_chars(first, last, value.integer);
        // The value must parse to its last character: "12" loads, while "12x" or an integer out of
        // range drops the line. A later line for the same key replaces an earlier one.
        if (result.ec == std::errc() && result.ptr == last)
        {
            prefs_[{unescapeField(fields[1]), unescapeField(fields[2])}] = value;
        }
    }
    return true;
}

// Written whole beside the old file and renamed over it: a run that dies mid-save keeps every
// preference stored before.
bool Host::savePrefs() const
{
    std::ostringstream out;
    for (const auto& [key, value] : prefs_)
    {
        char number[64];
        // Without a format, to_chars writes the shortest text that reads back to the same double,
        // so loadPrefs restores each real exactly; 64 bytes hold any int32_t or double.
        auto result = value.isReal ? std::to_chars(number, number + sizeof number, value.real)
                                   : std::to_chars(number, number + sizeof number, value.integer);
        // Entries come out sorted by prefix and name, the map's order, so the same preferences
        // always give the same file.
        out << (value.isReal ? "r" : "i") << '\t' << escapeField(key.first) << '\t' << escapeField(key.second)
            << '\t' << std::string(number, result.ptr) << '\n';
    }
    return replaceThroughLinks(prefsFile(), out.str()) == ReplaceOutcome::done;
}

void Host::failPrefReads(const std::string& prefix, const std::string& name)
{
    failingPrefs_.insert({prefix, name});
}

void Host::showAlert(const std::string& message)
{
    alerts_.push_back(message);
    // Recorded by the host and by the dialogs before any test responder runs, so the responder
    // sees the alert already listed.
    ui_->dialogs().noteAlert(message);
    if (alertResponder_)
    {
        alertResponder_(message);
    }
}

std::string Host::dump() const
{
    std::ostringstream out;
    out << "host " << majorVersion_ << " at " << root_.string() << "\n";
    out << "registered user: \"" << userName_ << "\", organisation: \"" << userOrganization_ << "\"\n";
    out << "network requests started: " << networkRequests_ << "\n";
    out << "main-thread work queued: " << loop_->pendingCount() << "\n";
    out << "plug-ins:";
    for (const auto& p : plugins_)
    {
        out << " " << p->name;
    }
    out << "\nnotifications subscribed:\n";
    for (const auto& sub : subscriptions_)
    {
        out << "  " << sub.name << " (" << pluginName(sub.plugin) << "): " << sub.type << "\n";
    }
    out << "log:\n";
    for (const auto& line : log_)
    {
        out << "  " << line << "\n";
    }
    out << "host context depth: " << contextDepth_ << ", unbalanced pops: " << unbalancedPops_ << "\n";
    out << "opened addresses:\n";
    for (const auto& url : openedUrls_)
    {
        out << "  " << url << "\n";
    }
    out << "alerts:\n";
    for (const auto& a : alerts_)
    {
        out << "  [" << a << "]\n";
    }
    out << folders_->dump();
    out << menus_->dump();
    out << ui_->dump();
    out << documents_->dump();
    out << "host preferences:\n";
    // Names are printed unescaped here, unlike in the store file.
    for (const auto& [key, v] : prefs_)
    {
        out << "  " << key.first << "/" << key.second << " = ";
        if (v.isReal)
        {
            out << v.real << "\n";
        }
        else
        {
            out << v.integer << "\n";
        }
    }
    return out.str();
}
} // namespace standin
