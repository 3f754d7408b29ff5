/*
 * Runs a Python HTTPS server as a child process, joined to it only by a private temporary folder.
 * The routes go in as a JSON table the server reads, received request targets come back as a log,
 * and the port arrives in a port file. The constructor writes an empty table, spawns the script
 * and waits for the port. setRoute and reset rewrite the table, and the destructor stops the child
 * and removes the folder.
 */
#include "tests/support/https_server.h"

#include "productSettings.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace testsupport
{
namespace
{
std::filesystem::path scriptPath()
{
    return std::filesystem::path(__FILE__).parent_path() / "https_server.py";
}

// With WNOHANG, waitpid returns the pid only once the child has exited, and it collects the child
// then.
bool reaped(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void stopChild(pid_t pid)
{
    if (pid <= 0)
    {
        return;
    }
    kill(pid, SIGTERM);
    // Up to 200 polls 10 ms apart, about two seconds, before SIGKILL and a blocking wait.
    for (int i = 0; i < 200; ++i)
    {
        if (reaped(pid))
        {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}
} // namespace

HttpsServer::HttpsServer()
{
    // mkdtemp fills in the Xs in place, so the buffer must be writable.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-https-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        throw std::runtime_error("cannot make the test server's folder");
    }
    work_ = pattern;
    writeRoutes();

    const std::string script = scriptPath().string();
    const std::string workArg = work_.string();
    const std::string names = updateHostName();
    const std::string routes = (work_ / "routes.json").string();
    const std::string log = (work_ / "requests.log").string();
    const std::string portFile = (work_ / "port").string();
    std::vector<std::string> args = {"python3",  script, "--work", workArg, "--names",     names,
                                     "--routes", routes, "--log",  log,     "--port-file", portFile};
    // These char pointers point into args, which stays alive through the spawn; the list ends with
    // a null.
    std::vector<char*> argv;
    for (auto& a : args)
    {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0)
    {
        pid_ = -1;
        std::filesystem::remove_all(work_);
        throw std::runtime_error("cannot start python3 for the test server");
    }

    // Making the keys takes a moment; the port file appears when the server listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::ifstream in(portFile);
        // A missing or half-written file fails the read or gives 0, and the loop tries again.
        if (in >> port_ && port_ > 0)
        {
            return;
        }
        // A child that has exited will never write the port; pid_ is cleared so stopChild does
        // nothing.
        if (reaped(pid_))
        {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The constructor throws here, so the destructor never runs and the cleanup must happen now.
    stopChild(pid_);
    std::filesystem::remove_all(work_);
    throw std::runtime_error("the test HTTPS server did not start");
}

HttpsServer::~HttpsServer()
{
    stopChild(pid_);
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(work_, ec);
}

std::filesystem::path HttpsServer::caFile() const
{
    return work_ / "ca.pem";
}

std::string HttpsServer::updateHostName()
{
    std::string address = settings::updateServerAddress;
    const std::string scheme = "https://";
    if (address.rfind(scheme, 0) == 0)
    {
        address = address.substr(scheme.size());
    }
    return address.substr(0, address.find_first_of(":/"));
}

std::string HttpsServer::localAddress(const std::string& path) const
{
    return "https://localhost:" + std::to_string(port_) + path;
}

void HttpsServer::setRoute(const std::string& pathAndQuery, const Route& route)
{
    // An existing route for the same path and query is replaced in place; a new one goes last.
    for (auto& [path, r] : routes_)
    {
        if (path == pathAndQuery)
        {
            r = route;
            writeRoutes();
            return;
        }
    }
    routes_.emplace_back(pathAndQuery, route);
    writeRoutes();
}

void HttpsServer::reset()
{
    routes_.clear();
    writeRoutes();
    // A temporary stream opened with trunc empties the log and closes at once.
    std::ofstream(work_ / "requests.log", std::ios::trunc);
}

void HttpsServer::writeRoutes() const
{
    nlohmann::json table = nlohmann::json::object();
    int n = 0;
    for (const auto& [path, r] : routes_)
    {
        nlohmann::json entry = {
            {"status", r.status}, {"hang", r.hang}, {"no_length", r.noLength}, {"trickle_ms", r.trickleMs}};
        std::filesystem::path bodyFile = r.bodyFile;
        if (bodyFile.empty())
        {
            // The table is JSON text; the body may be any bytes.
            bodyFile = work_ / ("body-" + std::to_string(++n));
            // Numbering starts again at each write, so the rename replaces the body files of the
            // last table.
            const auto temp = work_ / "body.tmp";
            {
                std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                out << r.body;
            }
            std::filesystem::rename(temp, bodyFile);
        }
        entry["body_file"] = bodyFile.string();
        if (!r.location.empty())
        {
            entry["location"] = r.location;
        }
        table[path] = entry;
    }
    // Replaced whole, so the server never reads half a table.
    const auto temp = work_ / "routes.json.tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << table.dump();
    }
    std::filesystem::rename(temp, work_ / "routes.json");
}

std::vector<std::string> HttpsServer::requests() const
{
    std::vector<std::string> lines;
    std::ifstream in(work_ / "requests.log");
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

void HttpsServer::pointHostAt(standin::Host& host, bool trustIt) const
{
    auto& net = host.networkSettings();
    const std::string target = ":127.0.0.1:" + std::to_string(port_);
    net.connectTo.push_back(updateHostName() + ":443" + target);
    net.connectTo.push_back("localhost:443" + target);
    if (trustIt)
    {
        net.extraTrustAnchorFile = caFile().string();
    }
}
} // namespace testsupport
