// The boundary between the host and the plug-in, in one place.
//
// The host hands the plug-in its basic suite with every message. Everything else the plug-in
// (through the framework) asks of the host, it acquires from the basic suite by name and version:
//
//   suite                      version  form          what it serves
//   "SP Basic Suite"           1        C table       acquiring and releasing the suites below
//   "AI Tag Suite"             1004     C table       tags on art (called by the plug-in directly)
//   "Stand-in App Suite"       1        C++ interface host version, host preferences, alerts
//   "Stand-in Loop Suite"      1        C++ interface the main thread: posting work to it
//   "Stand-in Folder Suite"    1        C++ interface the host's and the current user's folders
//
// A suite that is not offered, or offered in another version, is refused with kSPSuiteNotFound;
// the caller then goes without it. The C++ interfaces pass only standard-library values, so the
// host and a plug-in built with the same compiler can share them across a dlopen boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

extern "C" {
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

#define kAITagSuite "AI Tag Suite"
#define kAITagSuiteVersion 1004

struct AITagSuite
{
    // Sets (or replaces) the tag of that name on the art; all texts are null-terminated UTF-8.
    SPErr (*SetTag)(AIArtHandle art, const char* name, const char* type, const char* value);
};
}

namespace standin_api
{
// ---- "Stand-in App Suite" ------------------------------------------------------------------
inline constexpr const char* kAppSuite = "Stand-in App Suite";
inline constexpr int32_t kAppSuiteVersion = 1;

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

protected:
    ~AppSuite() = default;
};

// ---- "Stand-in Loop Suite" -----------------------------------------------------------------
inline constexpr const char* kLoopSuite = "Stand-in Loop Suite";
inline constexpr int32_t kLoopSuiteVersion = 1;

class LoopSuite
{
public:
    // Queues work for the host's main thread; callable from any thread. Items run one at a time,
    // in the order posted, whenever the host's loop (or a modal loop nested in it) runs.
    virtual void post(std::function<void()> work) = 0;
    virtual bool isMainThread() = 0;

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
} // namespace standin_api
