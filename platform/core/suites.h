// The boundary between the host and the plug-in, in one place.
//
// The host hands the plug-in its basic suite with every message. Everything else the plug-in
// (through the framework) asks of the host, it acquires from the basic suite by name and version.
// Each version is said once, by its constant beside the suite's declaration below:
//
//   suite                      version                form          what it serves
//   "SP Basic Suite"           kSPBasicSuiteVersion   C table       acquiring and releasing the
//                                                                   suites below
//   "SP Plug-ins Suite"        kSPPluginsSuiteVersion C table       the plug-in's name; withdrawn,
//                                                                   the plug-in has lost its
//                                                                   context with the host
//   "AI Tag Suite"             kAITagSuiteVersion     C table       tags on art (called by the
//                                                                   plug-in directly)
//   "Stand-in App Suite"       kAppSuiteVersion       C++ interface host version, host preferences,
//                                                                   alerts, user, clock, the
//                                                                   host's log
//   "Stand-in Notifier Suite"  kNotifierSuiteVersion  C++ interface subscriptions to the host's
//                                                                   notifications
//   "Stand-in Loop Suite"      kLoopSuiteVersion      C++ interface the main thread: posting work
//                                                                   to it
//   "Stand-in Network Suite"   kNetworkSuiteVersion   C++ interface test-only trust anchor, address
//                                                                   map, limits
//   "Stand-in Document Suite"  kDocumentSuiteVersion  C++ interface open documents, their path art
//                                                                   and views
//   "Stand-in UI Suite"        kUISuiteVersion        C++ interface modal dialogs, panels, widgets,
//                                                                   modifier keys, the plug-in's
//                                                                   pictures
//   "Stand-in Folder Suite"    kFolderSuiteVersion    C++ interface the host's and the current
//                                                                   user's folders
//   "Stand-in Menu Suite"      kMenuSuiteVersion      C++ interface menu groups and items, the
//                                                                   user's choices
//
// A suite that is not offered, or offered in another version, is refused with kSPSuiteNotFound;
// the caller then goes without it. The C++ interfaces pass only standard-library values, so the
// host and a plug-in built with the same compiler can share them across a dlopen boundary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern "C"
{
    typedef int32_t SPErr;
    enum : SPErr
    {
        kSPNoError = 0,
        kSPSuiteNotFound = 0x53214664, // 'S!Fd'
        kSPBadParameterError = 0x50617221
    };

    // Opaque host handles.
    typedef struct _AIArt* AIArtHandle;

#define kSPBasicSuite "SP Basic Suite"
#define kSPBasicSuiteVersion 1

    struct SPBasicSuite
    {
        // Fills *suite with the named suite's table or interface; kSPSuiteNotFound when not offered.
        SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
        // Gives back one acquisition of the named suite.
        SPErr (*ReleaseSuite)(const char* name, int32_t version);
    };

    typedef struct SPPlugin* SPPluginRef;

#define kSPPluginsSuite "SP Plug-ins Suite"
#define kSPPluginsSuiteVersion 1

    struct SPPluginsSuite
    {
        // Copies the plug-in's name (null-terminated UTF-8, cut to fit) into buffer.
        SPErr (*GetPluginName)(SPPluginRef plugin, char* buffer, int32_t bufferSize);
    };

#define kAITagSuite "AI Tag Suite"
#define kAITagSuiteVersion 1004

    struct AITagSuite
    {
        // Sets (or replaces) the tag of that name on the art; all texts are null-terminated UTF-8.
        SPErr (*SetTag)(AIArtHandle art, const char* name, const char* type, const char* value);
    };

// ---- the entry -----------------------------------------------------------------------------
// A plug-in is a module in the host's Plug-ins folder exporting exactly these three functions:
//
//   Required  int32_t hdicoreDylibLoaded(void);
//             called once right after the module is loaded; answers the API version the module
//             was built against. The host refuses (and unloads) a module of another version.
//   Required  SPErr PluginMain(const char* caller, const char* selector, void* message);
//             every message of the host, on the main thread, one at a time (nested only inside a
//             modal run). message points to an SPMessageData, or to a struct that begins with one.
//   Required  void hdicoreDylibUnloading(void);
//             called once just before the host unloads a module it took, after its last message;
//             the module frees what it kept for the whole load.
//
// Within the module the framework defines all three and asks the plug-in for its hooks
// (platform/core/hooks.h).
#define kPluginApiVersion 1
#define kPluginMainSymbol "PluginMain"
#define kDylibLoadedSymbol "hdicoreDylibLoaded"
#define kDylibUnloadingSymbol "hdicoreDylibUnloading"

    typedef SPErr (*PluginMainProc)(const char* caller, const char* selector, void* message);
    typedef int32_t (*DylibLoadedProc)(void);
    typedef void (*DylibUnloadingProc)(void);

    // Answers besides kSPNoError: the message names nothing of this plug-in's, or it is of another API
    // version.
    enum : SPErr
    {
        kSPUnimplementedError = 0x21494d50, // '!IMP'
        kSPBadVersionError = 0x21566572     // '!Ver'
    };

    struct SPMessageData
    {
        int32_t apiVersion;        // the host's kPluginApiVersion
        SPPluginRef self;          // the receiving plug-in, as the host knows it
        const SPBasicSuite* basic; // valid for the whole message
    };

// Messages, as caller / selector, in the order a run of the host sends them:
//   "SP Interface" / "Startup"                              SPMessageData
//   "AI Notifier"  / "Notify" "AI Application Started Notifier"  AINotifierMessage
//   ... the session: menu updates, menu choices, widget events, subscribed notifications ...
//   "AI Notifier"  / "Notify" "AI Application Shutdown Notifier" AINotifierMessage
//   "SP Interface" / "Shutdown"                             SPMessageData
// "SP Access" / "Reload" and "Unload" may come around them and ask for nothing.
#define kSPInterfaceCaller "SP Interface"
#define kSPInterfaceStartupSelector "Startup"
#define kSPInterfaceShutdownSelector "Shutdown"
#define kSPAccessCaller "SP Access"
#define kSPAccessReloadSelector "Reload"
#define kSPAccessUnloadSelector "Unload"

// A notification. The two application notifications reach every plug-in; the others reach the
// plug-ins subscribed to their type ("Stand-in Notifier Suite").
#define kAINotifierCaller "AI Notifier"
#define kAINotifySelector "Notify"
#define kAIApplicationStartedNotifier "AI Application Started Notifier"
#define kAIApplicationShutdownNotifier "AI Application Shutdown Notifier"
#define kAIDocumentOpenedNotifier "AI Document Opened Notifier"
#define kAIDocumentClosedNotifier "AI Document Closed Notifier"

    struct AINotifierMessage
    {
        SPMessageData d;
        const char* type;  // one of the notifier names above
        uint64_t notifier; // the subscription it arrives through; 0 for the application notifications
    };

// Menus: the user chose an item (AIMenuMessage), or the host is about to show its menus and asks
// every plug-in to bring its items' checks and enabled states up to date (SPMessageData).
#define kAIMenuCaller "AI Menu"
#define kAIGoMenuItemSelector "Go Menu Item"
#define kAIUpdateMenuItemSelector "AI Update"

    struct AIMenuMessage
    {
        SPMessageData d;
        uint64_t item; // the chosen item's handle
    };

// The user acted on a widget (of a dialog or a panel).
#define kUICaller "Stand-in UI"
#define kUIWidgetEventSelector "Widget Event"

    struct UIWidgetMessage
    {
        SPMessageData d;
        uint64_t widget; // the widget's handle
        int32_t event;   // a standin_api::UIEvent
    };
}

namespace standin_api
{
// ---- "Stand-in App Suite" ------------------------------------------------------------------
inline constexpr const char* kAppSuite = "Stand-in App Suite";
inline constexpr int32_t kAppSuiteVersion = 3;

class AppSuite
{
public:
    virtual int32_t majorVersion() = 0;

    // Host preferences by prefix and name. A read gives false when the store fails it; a read the
    // store answers without a stored value gives true and 0.
    virtual bool getIntegerPref(const std::string& prefix, const std::string& name, int32_t& out) = 0;
    virtual bool putIntegerPref(const std::string& prefix, const std::string& name, int32_t value) = 0;
    virtual bool getRealPref(const std::string& prefix, const std::string& name, double& out) = 0;
    virtual bool putRealPref(const std::string& prefix, const std::string& name, double value) = 0;

    // A modal alert with one OK button; returns once the user has closed it.
    virtual void showAlert(const std::string& message) = 0;

    // The host's font list as the framework caches it: built and freed on request.
    virtual void loadFontCache() = 0;
    virtual void clearFontCache() = 0;

    // Opens the address in the user's browser; false when it cannot.
    virtual bool openUrl(const std::string& url) = 0;
    // Host calls made outside a host message are valid between a push and its pop.
    virtual void pushContext() = 0;
    virtual void popContext() = 0;

    // The host's registered user: name and organisation; empty when not available.
    virtual std::string userName() = 0;
    virtual std::string userOrganization() = 0;
    // The host's clock: microseconds since 1970-01-01 UTC, and the local offset from UTC in
    // seconds (east of Greenwich positive).
    virtual int64_t nowMicroseconds() = 0;
    virtual int32_t utcOffsetSeconds() = 0;

    // One line into the host's log (the framework's own reports, never the plug-in's).
    virtual void writeLog(const std::string& line) = 0;

protected:
    ~AppSuite() = default;
};

// ---- "Stand-in Notifier Suite" -------------------------------------------------------------
inline constexpr const char* kNotifierSuite = "Stand-in Notifier Suite";
inline constexpr int32_t kNotifierSuiteVersion = 1;

// Subscriptions are named by handles that are never reused in a process; 0 names none.
using NotifierHandle = uint64_t;

class NotifierSuite
{
public:
    // The plug-in (the self of its messages) is sent every notification of the type ("AI Notifier" /
    // "Notify") from now on, once per subscription; name names the subscription in the host's
    // records. 0 when the type is unknown.
    virtual NotifierHandle addNotifier(SPPluginRef plugin, const std::string& name,
                                       const std::string& type) = 0;
    virtual bool removeNotifier(NotifierHandle notifier) = 0;

protected:
    ~NotifierSuite() = default;
};

// ---- "Stand-in Loop Suite" -----------------------------------------------------------------
inline constexpr const char* kLoopSuite = "Stand-in Loop Suite";
inline constexpr int32_t kLoopSuiteVersion = 2;

class LoopSuite
{
public:
    // Queues work for the host's main thread; callable from any thread. Items run one at a time,
    // in the order posted, whenever the host's loop (or a modal loop nested in it) runs.
    virtual void post(std::function<void()> work) = 0;
    virtual bool isMainThread() = 0;
    // Work under way on another thread that will post to the loop when it ends (a request in
    // flight), so a host waiting for its pending work also waits for that. Callable from any
    // thread; each expect is settled exactly once: after what it announced has been posted, or
    // when that will never be posted. (New in version 2.)
    virtual void expect() = 0;
    virtual void settle() = 0;

protected:
    ~LoopSuite() = default;
};
// ---- "Stand-in Folder Suite" ---------------------------------------------------------------
inline constexpr const char* kFolderSuite = "Stand-in Folder Suite";
inline constexpr int32_t kFolderSuiteVersion = 1;

// Host folder kinds.
enum : int32_t
{
    kFolderPlugins = 20,       // the host's Plug-ins folder
    kFolderDocuments = 170,    // the current user's Documents folder
    kFolderPluginTools = 1030, // the tools folder inside Plug-ins
    kFolderHostWork = 1060     // the host's scratch folder
};

// Every path is absolute, without a trailing separator; empty when the host has no such folder.
class FolderSuite
{
public:
    virtual std::string folderPath(int32_t kind) = 0;
    virtual std::string userPreferencesFolder() = 0;
    virtual std::string trashFolder() = 0;

protected:
    ~FolderSuite() = default;
};
// ---- "Stand-in UI Suite" -------------------------------------------------------------------
inline constexpr const char* kUISuite = "Stand-in UI Suite";
inline constexpr int32_t kUISuiteVersion = 3;

// Host dialogs, panels and widgets are named by handles that are never reused in a process; 0 names
// none. Dialogs and panels are the windows that hold widgets.
using UIHandle = uint64_t;

enum class UIEvent : int32_t
{
    click = 1,         // a button, check box (after its state changed) or label was clicked
    valueChanging = 2, // a field's text changed while it is edited
    valueChanged = 3   // editing of a field ended; or the user picked a popup entry (after the
                       // selection changed)
};

// Widget kinds the host knows.
inline constexpr const char* kWidgetLabel = "label";
inline constexpr const char* kWidgetImageLabel = "image label";
inline constexpr const char* kWidgetCheckbox = "checkbox";
inline constexpr const char* kWidgetTextField = "text field";
inline constexpr const char* kWidgetButton = "button";
inline constexpr const char* kWidgetPopupMenu = "popup menu";

// Widget attributes (setAttribute) and their values.
inline constexpr const char* kAttrBold = "bold";                    // 0 or 1
inline constexpr const char* kAttrAlignment = "alignment";          // kAlign...
inline constexpr const char* kAttrButtonType = "button type";       // kButtonType...
inline constexpr const char* kAttrImage = "image";                  // picture id, normal state
inline constexpr const char* kAttrRolloverImage = "rollover image"; // picture id under the pointer

enum : int32_t
{
    kAlignLeft = 10,
    kAlignCenter = 20,
    kAlignRight = 30
};

enum : int32_t
{
    kButtonTypeCancel = 10,  // pressed by Command-period
    kButtonTypeDefault = 20, // pressed by Return
    kButtonTypePlain = 30    // no key equivalent
};

// Modifier key bits (modifierKeys).
enum : int32_t
{
    kModifierShift = 1,
    kModifierOption = 2,
    kModifierControl = 4,
    kModifierCommand = 8
};

struct UIFrame
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// One entry of a popup menu.
struct UIListEntry
{
    std::string id;
    std::string text;
    bool enabled = true;
};

// What a floating panel is made with. The ids name pictures the host knows: three for each of the
// panel's two icon sets. The options are the framework's two panel booleans, as bits 1 and 2.
struct UIPanelSpec
{
    std::string title;
    double width = 0.0;
    double height = 0.0;
    int32_t options = 0;
    std::array<int32_t, 3> firstIcons{};
    std::array<int32_t, 3> secondIcons{};
};

class UISuite
{
public:
    // The user's actions on widgets reach the plug-in as messages ("Stand-in UI" / "Widget Event").

    // Dialogs. runModal shows the dialog centred and returns once endModal was called for it (or
    // at once for a handle the host does not know); destroyDialog also ends a running modal run.
    virtual UIHandle newDialog(const std::string& title, double width, double height) = 0;
    virtual bool setDialogSize(UIHandle dialog, double width, double height) = 0;
    // Places the widget in a dialog or a panel at its own frame; a widget goes into one window only.
    virtual bool addWidget(UIHandle window, UIHandle widget) = 0;
    virtual void runModal(UIHandle dialog) = 0;
    virtual void endModal(UIHandle dialog) = 0;
    virtual void destroyDialog(UIHandle dialog) = 0;

    // Floating panels: made hidden, shown and hidden at will, live until destroyed.
    virtual UIHandle newPanel(const UIPanelSpec& spec) = 0;
    virtual bool showPanel(UIHandle panel, bool shown) = 0;
    virtual bool panelShown(UIHandle panel) = 0;
    virtual void destroyPanel(UIHandle panel) = 0;

    // Widgets. A widget that the framework releases before any dialog holds it is deleted.
    virtual UIHandle newWidget(const std::string& kind, const UIFrame& frame, const std::string& text) = 0;
    virtual void releaseWidget(UIHandle widget) = 0;
    virtual std::string text(UIHandle widget) = 0;
    virtual bool setText(UIHandle widget, const std::string& text) = 0;
    virtual bool frame(UIHandle widget, UIFrame& out) = 0;
    virtual bool setFrame(UIHandle widget, const UIFrame& frame) = 0;
    virtual bool setEnabled(UIHandle widget, bool enabled) = 0;
    virtual bool enabled(UIHandle widget) = 0;
    virtual bool focus(UIHandle widget) = 0;
    virtual bool unfocus(UIHandle widget) = 0;
    virtual bool setToolTip(UIHandle widget, const std::string& tip) = 0;
    // Check box state: 1 on, 0 off, -1 mixed.
    virtual int32_t state(UIHandle widget) = 0;
    virtual bool setState(UIHandle widget, int32_t state) = 0;
    // Look and key equivalents: one of the kAttr... names with its value.
    virtual bool setAttribute(UIHandle widget, const std::string& name, int32_t value) = 0;
    // Popup menus: new entries select none; an index outside the entries is refused (false) and
    // changes nothing; selectedIndex gives -1 when none is selected.
    virtual bool setEntries(UIHandle popup, const std::vector<UIListEntry>& entries) = 0;
    virtual int32_t selectedIndex(UIHandle popup) = 0;
    virtual bool setSelectedIndex(UIHandle popup, int32_t index) = 0;
    // The characters, as UTF-8, of the key press behind the change being reported; empty when no
    // key press caused it.
    virtual std::string lastKeyText(UIHandle widget) = 0;

    // Modifier keys held now, as kModifier... bits.
    virtual int32_t modifierKeys() = 0;

    // The plug-in's own pictures, which image widgets name by id (kAttrImage). `format` is the file
    // kind ("svg", "png"); a later picture of the same id replaces the earlier one.
    virtual bool addPicture(int32_t id, const std::string& format, const std::string& bytes) = 0;

protected:
    ~UISuite() = default;
};

// ---- "Stand-in Menu Suite" -----------------------------------------------------------------
inline constexpr const char* kMenuSuite = "Stand-in Menu Suite";
inline constexpr int32_t kMenuSuiteVersion = 1;

// Menu groups and items are named by handles that are never reused in a process; 0 names none.
// Groups have a unique name; the host's own are "About", "Preferences", "Objects Paths Popup"
// and "Tool Palettes". A group's title is the text of the item that opens it, if any.
using MenuHandle = uint64_t;

class MenuSuite
{
public:
    // Groups in the order they were made; groupAt gives 0 outside.
    virtual int32_t groupCount() = 0;
    virtual MenuHandle groupAt(int32_t index) = 0;
    virtual MenuHandle findGroup(const std::string& name) = 0;
    virtual bool groupExists(MenuHandle group) = 0;
    // The item that opens the group; 0 when none does.
    virtual MenuHandle groupOpener(MenuHandle group) = 0;

    // A new item in the group; each time the user chooses it the host sends "AI Menu" /
    // "Go Menu Item" with its handle. 0 when the group is unknown.
    virtual MenuHandle addItem(MenuHandle group, const std::string& itemName, const std::string& text) = 0;
    // A new group opened by the item (a sub-menu), or with no opening item when the item is 0.
    // 0 when the name is taken or the item unknown.
    virtual MenuHandle addGroup(const std::string& name, MenuHandle openingItem, int32_t options) = 0;
    virtual std::string itemText(MenuHandle item) = 0;
    virtual bool setItemChecked(MenuHandle item, bool checked) = 0;
    virtual bool setItemEnabled(MenuHandle item, bool enabled) = 0;
    virtual bool removeItem(MenuHandle item) = 0;
    // Removes the group with its opening item and every item in it.
    virtual bool removeGroup(MenuHandle group) = 0;

protected:
    ~MenuSuite() = default;
};
// ---- "Stand-in Document Suite" -------------------------------------------------------------
inline constexpr const char* kDocumentSuite = "Stand-in Document Suite";
inline constexpr int32_t kDocumentSuiteVersion = 1;

// Artboard coordinates in points, y growing downwards. Like a real host's, the canvas is bounded:
// every coordinate of every anchor and handle is finite and within this many points of the ruler
// origin (the width of the largest canvas a real host offers). Art that would leave it is refused.
inline constexpr double kDocCanvasLimit = 163830.0;

struct DocPoint
{
    double x = 0.0;
    double y = 0.0;
};

// One anchor of a path with its in and out handles.
struct DocSegment
{
    DocPoint p;
    DocPoint in;
    DocPoint out;
    bool corner = true;
};

// Host art kinds and attribute bits.
enum : int16_t
{
    kDocArtGroup = 1,
    kDocArtPath = 2
};
enum : int32_t
{
    kDocArtSelected = 1
};

// Art matches when its kind is `kind` and its attribute bits under `whichAttr` equal `attr`.
struct DocMatchSpec
{
    int16_t kind = 0;
    int32_t whichAttr = 0;
    int32_t attr = 0;
};

// Art handles stay valid while their document is open. Every call about the "current" document
// answers 0, false or nothing when no document is open.
class DocumentSuite
{
public:
    virtual int32_t documentCount() = 0;
    virtual bool hasSelectedArt() = 0;
    // The current document's view zoom (1 is 100%); 0 when no document is open.
    virtual double viewZoom() = 0;
    // Art of the current document matching any of the specs, in document order (appended to out).
    virtual void matchingArt(const DocMatchSpec* specs, int32_t count, std::vector<AIArtHandle>& out) = 0;

    virtual int16_t artKind(AIArtHandle art) = 0;
    // 0 for art that is not a path.
    virtual int16_t segmentCount(AIArtHandle art) = 0;
    virtual bool isClosed(AIArtHandle art) = 0;
    // Reads or replaces count segments from start; kSPBadParameterError outside the path, and for a
    // write any coordinate of which lies off the canvas (nothing is written then).
    virtual SPErr getSegments(AIArtHandle art, int16_t start, int16_t count, DocSegment* out) = 0;
    virtual SPErr setSegments(AIArtHandle art, int16_t start, int16_t count, const DocSegment* in) = 0;
    // Geometric bounds of the art (curves included).
    virtual SPErr bounds(AIArtHandle art, double& left, double& top, double& right, double& bottom) = 0;
    // Turns the art (anchors and handles) about the pivot, counter-clockwise on screen.
    // kSPBadParameterError, the art unchanged, for an angle or pivot that is not finite or a turn
    // that would take any coordinate off the canvas.
    virtual SPErr rotate(AIArtHandle art, double radians, double pivotX, double pivotY) = 0;

    virtual bool hasDictionary(AIArtHandle art) = 0;
    virtual SPErr setDictionaryString(AIArtHandle art, const std::string& key, const std::string& value) = 0;

protected:
    ~DocumentSuite() = default;
};

// ---- "Stand-in Network Suite" --------------------------------------------------------------
inline constexpr const char* kNetworkSuite = "Stand-in Network Suite";
inline constexpr int32_t kNetworkSuiteVersion = 2;

// How the framework's HTTPS requests reach the network. Certificates and host names are always
// verified: these settings can add a trust anchor and send a name to another address, never more.
// Only tests change them from their defaults.
struct NetworkSettings
{
    // A PEM file of certificates trusted besides the system's; empty for none.
    std::string extraTrustAnchorFile;
    // "host:port:address:port" entries: a request for the first pair connects to the second,
    // while the name checked against the certificate stays the first host's.
    std::vector<std::string> connectTo;
    int64_t connectTimeoutMs = 30000;
    // The host's bounds on every request. Each request brings limits of its own, sized for what
    // it fetches; these can only tighten them: the shorter time-out, span and size, the higher
    // lowest rate.
    int64_t totalTimeoutMs = 30 * 60 * 1000;
    // A transfer slower than this many bytes a second for lowSpeedSeconds ends in an error.
    int64_t lowSpeedBytesPerSecond = 1;
    int64_t lowSpeedSeconds = 60;
    // Bytes accepted in one answer; a longer answer ends in an error.
    int64_t maxBodyBytes = int64_t{256} * 1024 * 1024;
    // A host without a network: every request fails as an unreachable network does, before any
    // name lookup or connection.
    bool offline = false;
};

class NetworkSuite
{
public:
    virtual NetworkSettings settings() = 0;

protected:
    ~NetworkSuite() = default;
};
} // namespace standin_api
