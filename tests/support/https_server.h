// A real HTTPS server on 127.0.0.1 for tests, run as a child process (https_server.py).
//
// Each server makes its own throw-away certificate authority at start, so a second server is one
// the host does not trust unless told to. Tests set the answers per path while it runs.
#pragma once

#include "platform/host/host.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport
{
class HttpsServer
{
public:
    struct Route
    {
        int status = 200;
        // Any bytes: they are served from a file, so they need not be text.
        std::string body;
        // Served instead of body when set.
        std::filesystem::path bodyFile;
        // Accept the request and never answer.
        bool hang = false;
        // Announce no length: the body ends when the connection closes.
        bool noLength = false;
        // A Location header, for redirects.
        std::string location;
        // Sends the body a byte at a time, this many milliseconds apart (0: all at once).
        int trickleMs = 0;
    };

    // Starts the server; throws when it does not come up within a few seconds.
    HttpsServer();
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    int port() const { return port_; }
    // The PEM file of this server's certificate authority.
    std::filesystem::path caFile() const;
    // The update server's host name (from the product settings); the certificate covers it,
    // "localhost" and 127.0.0.1.
    static std::string updateHostName();
    // "https://localhost:<port>" + path.
    std::string localAddress(const std::string& path) const;

    // Path and query as the client sends them, e.g. "/check/currentversion.php?p=KSTN". Paths
    // without a route answer 404.
    void setRoute(const std::string& pathAndQuery, const Route& route);
    // Forgets the routes and the requests received so far.
    void reset();
    // Request targets received so far, oldest first.
    std::vector<std::string> requests() const;

    // Sends the update server's name (port 443) and "localhost" at this port (port 443) to this
    // server, and trusts this server's authority when asked to.
    void pointHostAt(standin::Host& host, bool trustIt = true) const;

private:
    void writeRoutes() const;

    std::filesystem::path work_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::vector<std::pair<std::string, Route>> routes_;
};
} // namespace testsupport
