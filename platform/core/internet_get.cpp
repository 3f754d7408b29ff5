#include "platform/core/internet_get.h"

#include "platform/core/curl_library.h"
#include "platform/core/host_link.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace hdi::core
{
struct InternetGET::State
{
    std::string address;
    CallbackSlot response;
    CallbackSlot error;
    standin_api::LoopSuite* loop = nullptr;
    InternetGET::Limits limits;
    // Set when the request starts: the host's settings with the request's limits applied.
    standin_api::NetworkSettings network;
    // Set when the request starts, unless the host has no network; null when libcurl cannot load.
    const CurlLibrary* curl = nullptr;

    // Written by the worker before it posts the delivery; read on the main thread after.
    std::string body;
    std::string errorText;
    bool failed = false;

    // Set by cancel; the worker's transfer polls it.
    std::atomic<bool> cancelled{false};
    // Under the mutex: the loop still expects this request's delivery. Settled by whichever comes
    // first, the post or the cancel, both while the host is certainly there.
    bool expected = false;
    // The worker waits on this until its delivery has run or will never run.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    // Main thread only.
    InternetGET* handle = nullptr;
    bool started = false;
    enum class Stage
    {
        idle,
        inResponse,
        inError
    } stage = Stage::idle;
    bool releasedInCallback = false;

    // Main thread, once the callback has returned.
    void destroyHandleIfReleased()
    {
        if (releasedInCallback && handle != nullptr)
        {
            InternetGET* h = handle;
            handle = nullptr;
            delete h;
        }
    }

    // Under the mutex.
    void settleExpected()
    {
        if (expected)
        {
            expected = false;
            loop->settle();
        }
    }

    void markDone()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        finished.notify_all();
    }
};

namespace
{
std::atomic<std::size_t> gWorkers{0};

// Every worker thread, with the flag it sets as its last act. Joined rather than detached: a worker
// counted out still runs a few instructions of the library (and the C++ runtime's end of a thread)
// while it ends, and neither the library's unloading nor the process's exit may come in between.
class WorkerThreads
{
public:
    ~WorkerThreads() { end(); }

    void add(std::thread thread, std::shared_ptr<std::atomic<bool>> finished)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        joinFinished();
        workers_.push_back(Worker{std::move(thread), std::move(finished)});
    }

    // Joins the finished workers; any still running (one stuck beyond the framework's wait) goes on
    // alone, as it must.
    void end()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        joinFinished();
        for (Worker& w : workers_)
        {
            w.thread.detach();
        }
        workers_.clear();
    }

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void joinFinished()
    {
        auto ended = std::stable_partition(workers_.begin(), workers_.end(),
                                           [](const Worker& w) { return !w.finished->load(); });
        for (auto it = ended; it != workers_.end(); ++it)
        {
            it->thread.join();
        }
        workers_.erase(ended, workers_.end());
    }

    std::mutex mutex_;
    std::vector<Worker> workers_;
};
WorkerThreads gWorkerThreads;
// Only the main thread delivers, so only it ever sets this.
thread_local InternetGET* tCurrent = nullptr;

constexpr const char* kOffline = "The Internet appears to be offline.";

// Signals the worker when the delivery item goes away, whether it ran or the loop dropped it.
struct DoneSignal
{
    explicit DoneSignal(std::shared_ptr<InternetGET::State> s) : state(std::move(s)) {}
    ~DoneSignal() { state->markDone(); }
    DoneSignal(const DoneSignal&) = delete;
    DoneSignal& operator=(const DoneSignal&) = delete;
    std::shared_ptr<InternetGET::State> state;
};

struct Transfer
{
    InternetGET::State* state = nullptr;
    std::string body;
    bool overCap = false;
    // The answer reached the bound of a request that cuts longer answers: the body is complete.
    bool cut = false;
};

size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const int64_t maxBody = t->state->network.maxBodyBytes;
    // Counted here as well: without a length announced, libcurl cannot stop an endless answer.
    if (static_cast<int64_t>(t->body.size() + bytes) > maxBody)
    {
        if (t->state->limits.cutLongerAnswer)
        {
            t->body.append(data, static_cast<size_t>(maxBody) - t->body.size());
            t->cut = true;
        }
        else
        {
            t->overCap = true;
        }
        // Ends the transfer: nothing more is read.
        return 0;
    }
    t->body.append(data, bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->state->cancelled.load() ? 1 : 0;
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    out.push_back('\n');
    return !in.bad();
}

// The stricter of the host's bounds and the request's own limits.
standin_api::NetworkSettings withinLimits(standin_api::NetworkSettings net, const InternetGET::Limits& limits)
{
    // libcurl reads 0 as "no limit": every bound stays at least 1.
    net.maxBodyBytes = std::max<int64_t>(0, std::min(net.maxBodyBytes, limits.maxBodyBytes));
    net.totalTimeoutMs = std::max<int64_t>(1, std::min(net.totalTimeoutMs, limits.totalTimeoutMs));
    net.lowSpeedBytesPerSecond =
        std::max<int64_t>(1, std::max(net.lowSpeedBytesPerSecond, limits.lowSpeedBytesPerSecond));
    net.lowSpeedSeconds = std::max<int64_t>(1, std::min(net.lowSpeedSeconds, limits.lowSpeedSeconds));
    return net;
}

bool isOffline(CURLcode rc)
{
    return rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY ||
           rc == CURLE_COULDNT_CONNECT;
}

// A request that cannot start fails at once: the host has no network, or libcurl did not load.
bool failsBeforeTransfer(InternetGET::State& state)
{
    if (state.network.offline)
    {
        state.failed = true;
        state.errorText = std::string(kOffline) + " (the host has no network)";
        return true;
    }
    if (state.curl == nullptr)
    {
        state.failed = true;
        state.errorText = std::string("Cannot load ") + curlLibraryName() + ", which a request needs.";
        return true;
    }
    return false;
}

// HTTPS only, the bounds, the callbacks and the host's address map.
void setOptions(const CurlLibrary& lib, CURL* curl, const InternetGET::State& state, Transfer& transfer,
                char* errorBuffer, curl_slist* connectTo)
{
    const standin_api::NetworkSettings& net = state.network;
    lib.easySetopt(curl, CURLOPT_URL, state.address.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    lib.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(curl, CURLOPT_MAXREDIRS, 10L);
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(net.connectTimeoutMs));
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(net.totalTimeoutMs));
    lib.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(net.lowSpeedBytesPerSecond));
    lib.easySetopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(net.lowSpeedSeconds));
    // A longer answer that is to be cut must still be read up to the bound.
    if (!state.limits.cutLongerAnswer)
    {
        lib.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(net.maxBodyBytes));
    }
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, &onData);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    if (connectTo != nullptr)
    {
        lib.easySetopt(curl, CURLOPT_CONNECT_TO, connectTo);
    }
}

// The extra anchor joins the system's bundle rather than replacing it; anchors holds the bundle
// for the whole transfer. False when the extra anchor cannot be read.
bool joinTrustAnchors(const CurlLibrary& lib, CURL* curl, const std::string& extraFile, std::string& anchors)
{
    if (extraFile.empty())
    {
        return true;
    }
    char* systemBundle = nullptr;
    if (lib.easyGetinfo(curl, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle != nullptr)
    {
        readFile(systemBundle, anchors);
    }
    const bool ok = readFile(extraFile, anchors);
    curl_blob blob{anchors.data(), anchors.size(), CURL_BLOB_NOCOPY};
    lib.easySetopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    return ok;
}

// The transfer's end into the state: the body, or the text of its error.
void keepOutcome(InternetGET::State& state, const CurlLibrary& lib, CURLcode rc, Transfer& transfer,
                 const char* errorBuffer)
{
    if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && transfer.cut))
    {
        state.body = std::move(transfer.body);
        return;
    }
    state.failed = true;
    std::string detail = errorBuffer[0] != '\0' ? errorBuffer : lib.easyStrerror(rc);
    if (transfer.overCap || rc == CURLE_FILESIZE_EXCEEDED)
    {
        std::ostringstream text;
        text << "The answer is larger than " << state.network.maxBodyBytes << " bytes.";
        state.errorText = text.str();
    }
    else if (isOffline(rc))
    {
        state.errorText = std::string(kOffline) + " (" + detail + ")";
    }
    else
    {
        state.errorText = detail;
    }
}

// Runs the transfer on the worker and fills the state's outcome.
void perform(InternetGET::State& state)
{
    if (failsBeforeTransfer(state))
    {
        return;
    }
    const CurlLibrary& lib = *state.curl;
    CURL* curl = lib.easyInit();
    if (curl == nullptr)
    {
        state.failed = true;
        state.errorText = lib.easyStrerror(CURLE_FAILED_INIT);
        return;
    }
    Transfer transfer;
    transfer.state = &state;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* connectTo = nullptr;
    for (const auto& entry : state.network.connectTo)
    {
        connectTo = lib.slistAppend(connectTo, entry.c_str());
    }
    setOptions(lib, curl, state, transfer, errorBuffer, connectTo);
    std::string anchors;
    const bool anchorsOk = joinTrustAnchors(lib, curl, state.network.extraTrustAnchorFile, anchors);
    const CURLcode rc = anchorsOk ? lib.easyPerform(curl) : CURLE_SSL_CACERT_BADFILE;
    keepOutcome(state, lib, rc, transfer, errorBuffer);
    lib.slistFreeAll(connectTo);
    lib.easyCleanup(curl);
}

// Main thread: runs the one callback, unless the request was cancelled meanwhile.
void deliver(const std::shared_ptr<InternetGET::State>& state)
{
    if (state->cancelled.load())
    {
        return;
    }
    InternetGET* handle = state->handle;
    struct Scope
    {
        InternetGET::State& s;
        InternetGET* previous;
        ~Scope()
        {
            s.stage = InternetGET::State::Stage::idle;
            tCurrent = previous;
            s.destroyHandleIfReleased();
        }
    } scope{*state, tCurrent};
    tCurrent = handle;
    if (state->failed)
    {
        state->stage = InternetGET::State::Stage::inError;
        state->error();
    }
    else
    {
        state->stage = InternetGET::State::Stage::inResponse;
        state->response();
    }
}

void work(std::shared_ptr<InternetGET::State> state, std::shared_ptr<std::atomic<bool>> finished)
{
    perform(*state);
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Posting under the lock: once cancel holds it, nothing more reaches the loop.
        if (!state->cancelled.load())
        {
            auto signal = std::make_shared<DoneSignal>(state);
            state->loop->post([state, signal] { deliver(state); });
            state->settleExpected();
        }
        else
        {
            state->done = true;
        }
    }
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->finished.wait(lock, [&] { return state->done; });
    }
    state.reset();
    finished->store(true);
    gWorkers.fetch_sub(1);
}
} // namespace

InternetGET* InternetGET::create(const std::string& address, const Callback& response, const Callback& error,
                                 const Limits& limits)
{
    auto* loop =
        hostlink::suite<standin_api::LoopSuite>(standin_api::kLoopSuite, standin_api::kLoopSuiteVersion);
    if (loop == nullptr || address.empty())
    {
        return nullptr;
    }
    auto* request = new InternetGET();
    request->state_ = std::make_shared<State>();
    request->state_->address = address;
    request->state_->response.set(response);
    request->state_->error.set(error);
    request->state_->loop = loop;
    request->state_->limits = limits;
    request->state_->handle = request;
    return request;
}

InternetGET::~InternetGET()
{
    cancel();
}

bool InternetGET::start()
{
    State& s = *state_;
    if (s.started || s.cancelled.load())
    {
        return false;
    }
    auto* network = hostlink::suite<standin_api::NetworkSuite>(standin_api::kNetworkSuite,
                                                               standin_api::kNetworkSuiteVersion);
    if (network != nullptr)
    {
        s.network = network->settings();
    }
    s.network = withinLimits(s.network, s.limits);
    // Loaded here, on the main thread before the worker exists, as libcurl's set-up requires.
    if (!s.network.offline)
    {
        s.curl = curlLibrary();
    }
    s.started = true;
    s.expected = true;
    s.loop->expect();
    gWorkers.fetch_add(1);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    gWorkerThreads.add(std::thread(&work, state_, finished), finished);
    return true;
}

std::string InternetGET::responseBody() const
{
    return state_->stage == State::Stage::inResponse ? state_->body : std::string();
}

std::string InternetGET::errorDescription() const
{
    return state_->stage == State::Stage::inError ? state_->errorText : std::string();
}

void InternetGET::cancel()
{
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cancelled = true;
    s.settleExpected();
    // A worker waiting for a delivery that will now do nothing need not wait for the loop; inside
    // the callback it waits for the callback to return, as ever.
    if (s.stage == State::Stage::idle)
    {
        s.done = true;
        s.finished.notify_all();
    }
}

void InternetGET::release()
{
    cancel();
    // Inside its own callback (possibly with another's nested in it) the delivery deletes it later.
    if (state_->stage != State::Stage::idle)
    {
        state_->releasedInCallback = true;
        return;
    }
    state_->handle = nullptr;
    delete this;
}

InternetGET* InternetGET::current()
{
    return tCurrent;
}

std::size_t InternetGET::workersRunning()
{
    return gWorkers.load();
}

void InternetGET::endWorkers()
{
    gWorkerThreads.end();
}
} // namespace hdi::core
