// One session of the stand-in host as the kestrin-host program runs it: the host starts with the
// plug-ins of its Plug-ins folder, a drawing is opened, the user squares its selected paths from
// the plug-in's panel, and the host quits. The user is scripted: alerts are closed with OK, the
// update dialog is answered with "Not Now".
#pragma once

#include "platform/host/session.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin
{
class Document;

class SquareSession
{
public:
    struct Settings
    {
        // The host's folder: its preferences, Plug-ins folder and the user's folders.
        std::filesystem::path root;
        // The plug-in module the build made; installed into the Plug-ins folder when it differs.
        std::filesystem::path module;
        // Without a network the plug-in's requests fail as offline ones do, before any lookup.
        bool online = false;
        // The popup entry the user picks (0 to 3); none keeps the stored mode.
        std::optional<int> mode;
        // The host's "constrain/angle" preference in degrees, when given.
        std::optional<double> constrainAngle;
    };

    explicit SquareSession(Settings settings);
    ~SquareSession();
    SquareSession(const SquareSession&) = delete;
    SquareSession& operator=(const SquareSession&) = delete;

    // Installs the module, starts the host and its plug-ins. False with a one-line reason when the
    // plug-in is not running afterwards.
    bool start(std::string& error);
    // Opens an empty document for the drawing; the plug-ins hear of it.
    Document& openDocument(const std::string& name);
    // The user shows the panel, picks the mode and clicks "Go". False with a reason when the user
    // could not (no panel, no such entry).
    bool square(std::string& error);
    // Adds what the program did itself to the steps, after what the user was shown until now.
    void note(const std::string& step);
    // The plug-ins shut down and are unloaded; the host's documents stay readable.
    void quit();

    Host& host() { return session_->host(); }
    // What the user was shown and did, one line each.
    std::string transcript() const;
    // Paths selected, treated and tagged in the document, and the angle applied as each tag
    // records it.
    static std::string summary(const Document& document);

private:
    // Adds what the user was shown since the last call to the steps.
    void noteShown();

    Settings settings_;
    std::unique_ptr<Session> session_;
    std::vector<std::string> steps_;
    size_t alertsSeen_ = 0;
    size_t showingsSeen_ = 0;
};
} // namespace standin
