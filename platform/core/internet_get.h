// The framework's HTTPS GET.
//
// A request runs on a worker thread of its own. Afterwards exactly one of its two callbacks runs
// on the host's main thread (posted through the loop suite) while the worker waits for it to
// return. Only HTTPS is spoken, also after redirects, and the server's certificate and name are
// always verified. Any HTTP status is an answer with its body; an error is a failure to get one.
//
// Ownership: create hands the caller a request that it gives back with release, exactly once and
// never with delete. After release returns no callback of the request starts. Released inside its
// own callback, the request is destroyed once that callback has returned, so the callback may
// copy the body, release its request and carry on. The owner must release every request before
// the host goes away.
#pragma once

#include "platform/core/callback.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace hdi::core
{
// What one request may take, sized by the caller for what it fetches. Past any of them the
// request ends in the error callback (a longer answer may be cut instead, see below). The host may
// tighten them, never loosen them.
struct RequestLimits
{
    // Bytes accepted in the answer's body.
    int64_t maxBodyBytes = int64_t{256} * 1024 * 1024;
    // A longer answer is not an error: its first maxBodyBytes (or the host's fewer) are the whole
    // answer, and nothing more is read.
    bool cutLongerAnswer = false;
    // The whole request, connecting included.
    int64_t totalTimeoutMs = 15 * 60 * 1000;
    // The lowest transfer rate: fewer bytes a second than this, over any span of
    // lowSpeedSeconds, and the request ends.
    int64_t lowSpeedBytesPerSecond = 1024;
    int64_t lowSpeedSeconds = 30;

    // Limits that leave the host's own time-outs and lowest rate in force; only the size is the
    // request's own.
    static RequestLimits hostTimeouts()
    {
        RequestLimits limits;
        limits.totalTimeoutMs = std::numeric_limits<int64_t>::max();
        limits.lowSpeedBytesPerSecond = 0;
        limits.lowSpeedSeconds = std::numeric_limits<int64_t>::max();
        return limits;
    }
};

class InternetGET
{
public:
    using Limits = RequestLimits;

    // A new request for the address; null when the framework cannot make one (no host, or an
    // empty address). An address the request cannot serve (not https) ends in the error callback.
    static InternetGET* create(const std::string& address, const Callback& response, const Callback& error,
                               const Limits& limits = Limits());

    // Starts the worker and returns at once; false when already started or released.
    bool start();
    // The answer's body; empty outside the response callback.
    std::string responseBody() const;
    // Why the request failed; empty outside the error callback. When the network cannot be
    // reached the text holds "Internet appears to be offline."
    std::string errorDescription() const;

    // Guarantees that no callback of this request starts from now on; a worker still running
    // ends soon after and delivers nothing. The request stays the owner's to release.
    void cancel();
    // The owner gives the request back (see above).
    void release();

    // The request whose callback is running on this thread; null outside a callback. A callback
    // bound to an owner of several requests finds the one that delivered it here.
    static InternetGET* current();

    // Tests: worker threads still alive in the process (each ends after its delivery).
    static std::size_t workersRunning();
    // Before the library goes: waits for every finished worker's thread to end.
    static void endWorkers();

    // For owning pointers: std::unique_ptr<InternetGET, InternetGET::Releaser>.
    struct Releaser
    {
        void operator()(InternetGET* request) const
        {
            if (request != nullptr)
            {
                request->release();
            }
        }
    };

    InternetGET(const InternetGET&) = delete;
    InternetGET& operator=(const InternetGET&) = delete;

    struct State;

private:
    InternetGET() = default;
    ~InternetGET();

    std::shared_ptr<State> state_;
};
} // namespace hdi::core
