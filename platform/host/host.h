// The stand-in host application. It keeps its state in memory (and its preference store in a file
// under its root folder), offers its services to the plug-in only as suites through the basic
// suite, and lets tests script the user and read back what the user was shown.
#pragma once

#include "platform/core/suites.h"
#include "platform/host/dialogs.h"
#include "platform/host/event_loop.h"
#include "platform/host/folders.h"
#include "platform/host/menus.h"
#include "platform/host/user_interface.h"
#include "platform/host/widget_store.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace standin
{
class Documents;

class Host
{
public:
    // One host at a time per process: the basic suite's C entry points find it through a static.
    explicit Host(std::filesystem::path root);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host* current();

    // ---- the boundary -------------------------------------------------------------------------
    const SPBasicSuite* basicSuite() const;
    // Offers a suite under a name and version; the pointer must outlive the host.
    void offerSuite(const std::string& name, int32_t version, const void* suite);
    void withdrawSuite(const std::string& name, int32_t version);
    int acquiredCount(const std::string& name) const;
    // What the basic suite's entry points do.
    SPErr acquire(const char* name, int32_t version, const void** suite);
    SPErr release(const char* name, int32_t version);

    // ---- plug-ins ---------------------------------------------------------------------------------
    // A plug-in the host sends messages to: a module the loader loaded, or a framework a test links
    // in directly. Its name is what "SP Plug-ins Suite" answers; refs stay valid until removed.
    SPPluginRef addPlugin(const std::string& name, PluginMainProc main);
    void removePlugin(SPPluginRef plugin);
    std::vector<SPPluginRef> plugins() const;
    std::string pluginName(SPPluginRef plugin) const;
    // One message to one plug-in, its header filled in; kSPBadParameterError for an unknown ref.
    SPErr send(SPPluginRef plugin, const char* caller, const char* selector, SPMessageData& message);
    // A message about one host object (a menu item, a widget): offered to each plug-in in turn until
    // one takes it (answers other than kSPUnimplementedError). kSPUnimplementedError when none does.
    SPErr sendToOwner(const char* caller, const char* selector, SPMessageData& message);
    // Sends the notification to every subscription of its type, in the order they were made.
    void notify(const std::string& type);
    // The user is about to look at the menus: every plug-in updates its items ("AI Menu" / "AI Update").
    void updateMenus();

    // ---- the host's log -----------------------------------------------------------------------------
    void log(const std::string& line) { log_.push_back(line); }
    const std::vector<std::string>& logLines() const { return log_; }

    // ---- application ----------------------------------------------------------------------------
    const std::filesystem::path& root() const { return root_; }
    int32_t majorVersion() const { return majorVersion_; }
    void setMajorVersion(int32_t version) { majorVersion_ = version; }
    // The registered user: both empty unless a test sets them.
    const std::string& userName() const { return userName_; }
    const std::string& userOrganization() const { return userOrganization_; }
    void setUser(std::string name, std::string organization)
    {
        userName_ = std::move(name);
        userOrganization_ = std::move(organization);
    }

    // ---- clock ----------------------------------------------------------------------------------------
    // The time the host serves through "Stand-in App Suite": the system's unless a test fixes it
    // (microseconds since 1970 UTC, and the local offset from UTC in seconds).
    void setClock(std::optional<int64_t> microsecondsSinceEpoch,
                  std::optional<int32_t> utcOffsetSeconds = {});
    int64_t nowMicroseconds() const;
    int32_t utcOffsetSeconds() const;

    // ---- host preferences -------------------------------------------------------------------------
    struct PrefValue
    {
        bool isReal = false;
        int32_t integer = 0;
        double real = 0.0;
    };
    bool getIntegerPref(const std::string& prefix, const std::string& name, int32_t& out);
    bool putIntegerPref(const std::string& prefix, const std::string& name, int32_t value);
    bool getRealPref(const std::string& prefix, const std::string& name, double& out);
    bool putRealPref(const std::string& prefix, const std::string& name, double value);
    // Tests: make reads of one preference fail.
    void failPrefReads(const std::string& prefix, const std::string& name);
    const std::map<std::pair<std::string, std::string>, PrefValue>& prefs() const { return prefs_; }
    // The store lives in this file under the root, read when the host starts and written at every put,
    // so that what one run stores is there at the next.
    std::filesystem::path prefsFile() const { return root_ / "host-preferences"; }

    // ---- alerts -----------------------------------------------------------------------------------
    void showAlert(const std::string& message);
    const std::vector<std::string>& alerts() const { return alerts_; }
    // Tests may answer alerts themselves; by default the scripted user just closes each one.
    void onAlert(std::function<void(const std::string&)> responder)
    {
        alertResponder_ = std::move(responder);
    }

    // ---- main thread ----------------------------------------------------------------------------
    // The loop of the thread that made the host; offered as "Stand-in Loop Suite".
    EventLoop& loop() { return *loop_; }

    // ---- folders -----------------------------------------------------------------------------------
    // The user's and the host's folders under the root; offered as "Stand-in Folder Suite".
    Folders& folders() { return *folders_; }

    // ---- menus -------------------------------------------------------------------------------------
    // The host's menus; offered as "Stand-in Menu Suite".
    Menus& menus() { return *menus_; }

    // ---- fonts -----------------------------------------------------------------------------------
    void loadFontCache() { ++fontCacheLoads_; }
    void clearFontCache() { ++fontCacheClears_; }
    int fontCacheLoads() const { return fontCacheLoads_; }
    int fontCacheClears() const { return fontCacheClears_; }

    // ---- user interface -------------------------------------------------------------------------------
    // Widgets and the windows that hold them; offered as "Stand-in UI Suite".
    UserInterface& ui() { return *ui_; }
    WidgetStore& widgets() { return ui_->widgets(); }
    // Modal dialogs and the scripted user who works them.
    Dialogs& dialogs() { return ui_->dialogs(); }
    // Floating panels and the user who works them.
    Panels& panels() { return ui_->panels(); }

    // ---- documents ------------------------------------------------------------------------------
    // Open documents and their art; offered as "Stand-in Document Suite" and "AI Tag Suite".
    Documents& documents() { return *documents_; }

    // ---- network ----------------------------------------------------------------------------------
    // What "Stand-in Network Suite" hands the framework; tests point it at a local server.
    standin_api::NetworkSettings& networkSettings() { return network_; }
    // Requests the framework has started (each reads the settings once, as it starts); each is
    // also noted in the log of the dialog running at that moment.
    int networkRequests() const { return networkRequests_; }

    // ---- browser and host context -----------------------------------------------------------------
    // The stand-in records each address it is asked to open and starts no program.
    bool openUrl(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    // Pushes not yet popped, and pops that found no push (both 0 when the plug-in balances them).
    void pushContext() { ++contextDepth_; }
    void popContext();
    int contextDepth() const { return contextDepth_; }
    int unbalancedPops() const { return unbalancedPops_; }

    // ---- notifications --------------------------------------------------------------------------
    struct Subscription
    {
        standin_api::NotifierHandle handle = 0;
        SPPluginRef plugin = nullptr;
        std::string name;
        std::string type;
    };
    const std::vector<Subscription>& subscriptions() const { return subscriptions_; }
    standin_api::NotifierHandle addNotifier(SPPluginRef plugin, const std::string& name,
                                            const std::string& type);
    bool removeNotifier(standin_api::NotifierHandle notifier);

    // A readable dump of the host's state, for failure messages.
    std::string dump() const;

private:
    struct Plugin
    {
        std::string name;
        PluginMainProc main = nullptr;
    };
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<Subscription> subscriptions_;
    standin_api::NotifierHandle nextNotifier_ = 1;
    std::vector<std::string> log_;
    std::optional<int64_t> fixedMicros_;
    std::optional<int32_t> fixedOffset_;
    class Notifiers;
    std::unique_ptr<Notifiers> notifierSuite_;
    std::filesystem::path root_;
    int32_t majorVersion_ = 20;
    std::string userName_;
    std::string userOrganization_;
    int networkRequests_ = 0;
    // By name, then version; looked up without making a string, as plug-ins acquire suites per call.
    struct SuiteName
    {
        std::map<int32_t, const void*> versions;
        int acquired = 0;
    };
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, SuiteName, NameHash, std::equal_to<>> suites_;
    SuiteName* named(const char* name);
    SuiteName* recent_ = nullptr;
    std::string recentName_;
    std::map<std::pair<std::string, std::string>, PrefValue> prefs_;
    std::set<std::pair<std::string, std::string>> failingPrefs_;
    bool loadPrefs();
    bool savePrefs() const;
    int fontCacheLoads_ = 0;
    int fontCacheClears_ = 0;
    std::vector<std::string> alerts_;
    std::function<void(const std::string&)> alertResponder_;

    class App;
    std::unique_ptr<App> appSuite_;
    std::unique_ptr<UserInterface> ui_;
    std::unique_ptr<Folders> folders_;
    std::unique_ptr<Menus> menus_;
    std::unique_ptr<EventLoop> loop_;
    standin_api::NetworkSettings network_;
    std::vector<std::string> openedUrls_;
    int contextDepth_ = 0;
    int unbalancedPops_ = 0;
    class Network;
    std::unique_ptr<Network> networkSuite_;
    std::unique_ptr<Documents> documents_;
};
} // namespace standin
