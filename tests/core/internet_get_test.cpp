#include "platform/core/host_link.h"
#include "platform/core/internet_get.h"
#include "tests/support/closed_port.h"
#include "tests/support/host_fixture.h"
#include "tests/support/https_server.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <ostream>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

using hdi::core::InternetGET;
using testsupport::HttpsServer;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{
// Owns requests the way the plug-in does: each callback takes what it needs from the request
// that delivered it and releases that request inside the callback.
class Owner
{
public:
    struct Delivery
    {
        bool answer = false;
        std::string text;
        bool onMainThread = false;
    };

    InternetGET* get(const std::string& address, const InternetGET::Limits& limits = {})
    {
        auto* r = InternetGET::create(address, hdi::core::__Callback<Owner>(this, &Owner::onResponse),
                                      hdi::core::__Callback<Owner>(this, &Owner::onError), limits);
        if (r != nullptr)
        {
            live.insert(r);
            r->start();
        }
        return r;
    }

    void onResponse() { take(true); }
    void onError() { take(false); }

    std::map<InternetGET*, Delivery> deliveries;
    std::set<InternetGET*> live;
    standin::EventLoop* loop = nullptr;

private:
    void take(bool answer)
    {
        InternetGET* r = InternetGET::current();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(deliveries.count(r), 0u) << "a second callback for one request";
        Delivery& d = deliveries[r];
        d.answer = answer;
        d.text = answer ? r->responseBody() : r->errorDescription();
        d.onMainThread = loop->isMainThread();
        live.erase(r);
        r->release();
    }
};

class InternetGetTest : public testsupport::HostFixture
{
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<HttpsServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        HostFixture::SetUp();
        server_->reset();
        server_->pointHostAt(host());
        auto& net = host().networkSettings();
        // Generous enough for a loaded machine; the cases that wait for a silent server shorten them.
        net.connectTimeoutMs = 10000;
        net.totalTimeoutMs = 20000;
        net.lowSpeedSeconds = 10;
        owner_.loop = &host().loop();
    }

    void TearDown() override
    {
        for (auto* r : owner_.live)
        {
            r->release();
        }
        owner_.live.clear();
        // No worker may outlive the host it posts to.
        EXPECT_TRUE(waitForWorkers());
        host().loop().runPending();
        HostFixture::TearDown();
    }

    static bool waitForWorkers()
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (InternetGET::workersRunning() != 0 && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(5ms);
        }
        return InternetGET::workersRunning() == 0;
    }

    // Runs one request to its end and returns what its one callback saw.
    Owner::Delivery fetch(const std::string& address, const InternetGET::Limits& limits = {})
    {
        InternetGET* r = owner_.get(address, limits);
        EXPECT_NE(r, nullptr);
        EXPECT_TRUE(host().loop().runUntil([&] { return owner_.deliveries.count(r) != 0; }, 30s))
            << host().dump();
        // Exactly one callback: nothing else arrives once the worker has ended.
        EXPECT_TRUE(waitForWorkers());
        host().loop().runPending();
        EXPECT_EQ(owner_.deliveries.size(), 1u);
        return owner_.deliveries[r];
    }

    static std::string update(const std::string& path)
    {
        return "https://" + HttpsServer::updateHostName() + path;
    }

    static std::unique_ptr<HttpsServer> server_;
    Owner owner_;
};

std::unique_ptr<HttpsServer> InternetGetTest::server_;

// ---- answers --------------------------------------------------------------------------------------

struct AnswerCase
{
    const char* name;
    HttpsServer::Route route;
    const char* expectedBody;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class InternetGetAnswers : public InternetGetTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(InternetGetAnswers, DeliveredOnTheMainThreadWithTheBody)
{
    server_->setRoute("/check/currentversion.php?p=KSTN", GetParam().route);
    server_->setRoute("/elsewhere", {200, "moved here", {}, false, false, {}});
    Owner::Delivery d = fetch(update("/check/currentversion.php?p=KSTN"));
    EXPECT_TRUE(d.answer) << d.text;
    EXPECT_TRUE(d.onMainThread);
    EXPECT_EQ(d.text, GetParam().expectedBody);
    EXPECT_EQ(server_->requests().front(), "/check/currentversion.php?p=KSTN");
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, InternetGetAnswers,
    ::testing::Values(
        AnswerCase{"Ok", {200, "17\n", {}, false, false, {}}, "17\n"},
        AnswerCase{"NotFoundIsAnAnswer",
                   {404, "<html>missing</html>", {}, false, false, {}},
                   "<html>missing</html>"},
        AnswerCase{"ServerErrorIsAnAnswer", {500, "oops", {}, false, false, {}}, "oops"},
        AnswerCase{"EmptyBody", {200, "", {}, false, false, {}}, ""},
        AnswerCase{"NoLengthAnnounced", {200, "until close", {}, false, true, {}}, "until close"},
        AnswerCase{"RedirectWithinHttps", {302, "", {}, false, false, "/elsewhere"}, "moved here"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InternetGetTest, EachCallbackFindsTheRequestThatDeliveredIt)
{
    server_->setRoute("/a", {200, "first", {}, false, false, {}});
    server_->setRoute("/b", {200, "second", {}, false, false, {}});
    InternetGET* a = owner_.get(update("/a"));
    InternetGET* b = owner_.get(update("/b"));
    ASSERT_TRUE(host().loop().runUntil([&] { return owner_.deliveries.size() == 2; }, 30s)) << host().dump();
    EXPECT_EQ(owner_.deliveries[a].text, "first");
    EXPECT_EQ(owner_.deliveries[b].text, "second");
    EXPECT_EQ(InternetGET::current(), nullptr);
}

// ---- errors ---------------------------------------------------------------------------------------

struct ErrorCase
{
    const char* name;
    HttpsServer::Route route;
    // Address relative to the update server unless it holds a scheme.
    const char* address;
    int64_t maxBody;
    // A part of the error text that names the cause; empty when libcurl's wording may vary.
    const char* textHas;
    // The request's own limits.
    InternetGET::Limits limits = {};
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class InternetGetErrors : public InternetGetTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(InternetGetErrors, EndInTheErrorCallbackWithLibcurlsText)
{
    const ErrorCase& c = GetParam();
    server_->setRoute("/x", c.route);
    host().networkSettings().maxBodyBytes = c.maxBody;
    std::string address = c.address;
    if (address.find("://") == std::string::npos)
    {
        address = update(address);
    }
    const auto start = std::chrono::steady_clock::now();
    Owner::Delivery d = fetch(address, c.limits);
    EXPECT_FALSE(d.answer) << d.text;
    EXPECT_TRUE(d.onMainThread);
    EXPECT_FALSE(d.text.empty());
    EXPECT_EQ(d.text.find("Internet appears to be offline."), std::string::npos) << d.text;
    EXPECT_NE(d.text.find(c.textHas), std::string::npos) << d.text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

const std::string kBig(5000, 'z');

InternetGET::Limits limits(int64_t maxBody, int64_t totalMs, int64_t lowestRate, int64_t spanSeconds)
{
    InternetGET::Limits l;
    l.maxBodyBytes = maxBody;
    l.totalTimeoutMs = totalMs;
    l.lowSpeedBytesPerSecond = lowestRate;
    l.lowSpeedSeconds = spanSeconds;
    return l;
}

// Ten bytes a second, for a minute: it keeps a connection busy with the least a server can send.
HttpsServer::Route trickle()
{
    HttpsServer::Route r;
    r.body = std::string(600, 't');
    r.trickleMs = 100;
    return r;
}

HttpsServer::Route silent()
{
    HttpsServer::Route r;
    r.hang = true;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InternetGetErrors,
    ::testing::Values(
        ErrorCase{"ServerNeverAnswers", silent(), "/x", 1 << 20, "", limits(1 << 20, 3000, 1, 1)},
        ErrorCase{
            "PlainHttpRefused", {200, "no", {}, false, false, {}}, "http://localhost/x", 1 << 20, "Protocol"},
        ErrorCase{"OtherSchemeRefused",
                  {200, "no", {}, false, false, {}},
                  "ftp://localhost/x",
                  1 << 20,
                  "Protocol"},
        ErrorCase{"RedirectToHttpRefused",
                  {301, "", {}, false, false, "http://localhost/x"},
                  "/x",
                  1 << 20,
                  "Protocol"},
        ErrorCase{
            "OverCapWithLength", {200, kBig, {}, false, false, {}}, "/x", 1000, "larger than 1000 bytes"},
        ErrorCase{
            "OverCapWithoutLength", {200, kBig, {}, false, true, {}}, "/x", 1000, "larger than 1000 bytes"},
        // The request's own limits, within the host's looser bounds.
        ErrorCase{"OverTheRequestsCap",
                  {200, kBig, {}, false, false, {}},
                  "/x",
                  1 << 20,
                  "larger than 4096 bytes",
                  limits(4096, 20000, 100, 10)},
        ErrorCase{"BelowTheRequestsLowestRate", trickle(), "/x", 1 << 20, "too slow",
                  limits(1 << 20, 20000, 100, 2)},
        ErrorCase{"PastTheRequestsTimeOut", silent(), "/x", 1 << 20, "timed out",
                  limits(1 << 20, 1500, 1, 10)},
        // The host tightens a looser request.
        ErrorCase{"OverTheHostsCap",
                  {200, kBig, {}, false, false, {}},
                  "/x",
                  1000,
                  "larger than 1000 bytes",
                  limits(1 << 20, 20000, 100, 10)}),
    [](const auto& info) { return std::string(info.param.name); });

// A request that cuts a longer answer gets its first bytes as the answer, whether the server
// announced the length or not, at its own bound or at the host's tighter one.
TEST_F(InternetGetTest, ALongerAnswerIsCutWhenTheRequestAsks)
{
    std::string body;
    for (int i = 0; i < 5000; ++i)
    {
        body.push_back(static_cast<char>('a' + i % 26));
    }
    const struct
    {
        const char* name;
        bool noLength;
        int64_t hostMax;
        std::size_t kept;
    } cases[] = {
        {"length announced", false, 1 << 20, 4096},
        {"no length announced", true, 1 << 20, 4096},
        {"the host's tighter bound", false, 1000, 1000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner_.deliveries.clear();
        server_->setRoute("/x", {200, body, {}, false, c.noLength, {}});
        host().networkSettings().maxBodyBytes = c.hostMax;
        InternetGET::Limits cut;
        cut.maxBodyBytes = 4096;
        cut.cutLongerAnswer = true;
        Owner::Delivery d = fetch(update("/x"), cut);
        EXPECT_TRUE(d.answer) << d.text;
        EXPECT_EQ(d.text, body.substr(0, c.kept));
    }
}

TEST_F(InternetGetTest, UntrustedCertificateIsAnError)
{
    HttpsServer stranger;
    stranger.setRoute("/x", {200, "should not arrive", {}, false, false, {}});
    host().networkSettings().connectTo.clear();
    stranger.pointHostAt(host(), false);
    Owner::Delivery d = fetch(update("/x"));
    EXPECT_FALSE(d.answer) << d.text;
    EXPECT_TRUE(stranger.requests().empty());
}

TEST_F(InternetGetTest, UnreachableNetworkSaysOffline)
{
    // By address, and by a name that the host's address map sends to the same closed port: neither
    // needs a name server, so the case holds on a machine without any network.
    const std::string port = std::to_string(testsupport::closedLoopbackPort());
    host().networkSettings().connectTo.push_back("nowhere.invalid:443:127.0.0.1:" + port);
    for (const std::string& address :
         {"https://127.0.0.1:" + port + "/x", std::string("https://nowhere.invalid/x")})
    {
        SCOPED_TRACE(address);
        owner_.deliveries.clear();
        Owner::Delivery d = fetch(address);
        EXPECT_FALSE(d.answer);
        EXPECT_NE(d.text.find("Internet appears to be offline."), std::string::npos) << d.text;
    }
}

// The offline cases above rest on the helper's port: when the system gives none, the helper must
// fail the test rather than hand over port 0 (which the address map reads as the address's own).
TEST(ClosedLoopbackPort, FailsWhenTheSystemGivesNoPort)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit none{0, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    int port = -1;
    bool threw = false;
    try
    {
        port = testsupport::closedLoopbackPort();
    }
    catch (const std::system_error&)
    {
        threw = true;
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_TRUE(threw) << "port " << port;
    EXPECT_GT(testsupport::closedLoopbackPort(), 0);
}

TEST_F(InternetGetTest, AHostWithoutANetworkAnswersOfflineWithoutTryingTheAddress)
{
    // A name no server could resolve: only the host's setting can answer before a lookup.
    host().networkSettings().offline = true;
    Owner::Delivery d = fetch("https://kestrin-offline.invalid/x");
    EXPECT_FALSE(d.answer);
    EXPECT_EQ(d.text, "The Internet appears to be offline. (the host has no network)");
}

// A worker counted out still ends its thread, in the library's code; ending the workers waits for
// that, so that none is left when the library is unloaded or the process exits.
TEST_F(InternetGetTest, NoWorkerThreadIsLeftOnceTheWorkersAreEnded)
{
    const auto threads = [] { return std::distance(fs::directory_iterator("/proc/self/task"), {}); };
    host().networkSettings().offline = true;
    const auto before = threads();
    fetch("https://kestrin-offline.invalid/x");
    InternetGET::endWorkers();
    EXPECT_EQ(threads(), before);
}

TEST_F(InternetGetTest, NoRequestWithoutAnAddressOrAHost)
{
    EXPECT_EQ(owner_.get(""), nullptr);
    hdi::core::hostlink::detach();
    EXPECT_EQ(owner_.get(update("/x")), nullptr);
    hdi::core::hostlink::attach(host().basicSuite());
}

// A host that waits for its pending work waits for a request in flight, without polling or a
// fixed delay: the answer comes a few bytes a second, yet the wait ends with its delivery.
TEST_F(InternetGetTest, TheHostsLoopExpectsARequestUntilItsDeliveryIsPosted)
{
    server_->setRoute("/x", {200, "slow", {}, false, false, {}, 60});
    InternetGET* r = owner_.get(update("/x"));
    EXPECT_EQ(host().loop().expectedCount(), 1u);
    ASSERT_TRUE(host().loop().runUntilSettled(30s)) << host().dump();
    EXPECT_EQ(owner_.deliveries[r].text, "slow");
    EXPECT_EQ(host().loop().expectedCount(), 0u);
}

// ---- cancel and release -----------------------------------------------------------------------------

TEST_F(InternetGetTest, CancelDuringTheTransferDeliversNothing)
{
    server_->setRoute("/x", {200, "", {}, true, false, {}});
    host().networkSettings().totalTimeoutMs = 30000;
    host().networkSettings().lowSpeedSeconds = 30;
    InternetGET* r = owner_.get(update("/x"));
    ASSERT_TRUE(host().loop().runUntil([&] { return !server_->requests().empty(); }, 30s));
    EXPECT_EQ(host().loop().expectedCount(), 1u);
    r->cancel();
    EXPECT_EQ(host().loop().expectedCount(), 0u) << "a cancelled request leaves the host waiting";
    ASSERT_TRUE(waitForWorkers()) << "the transfer was not stopped";
    host().loop().runPending();
    EXPECT_TRUE(owner_.deliveries.empty());
}

// The answer has arrived and waits in the loop when the owner goes: it must not be delivered.
TEST_F(InternetGetTest, ReleaseWithTheDeliveryQueuedDeliversNothing)
{
    server_->setRoute("/x", {200, "late", {}, false, false, {}});
    InternetGET* r = owner_.get(update("/x"));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (host().loop().pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(host().loop().pendingCount(), 1u);
    EXPECT_EQ(host().loop().expectedCount(), 0u);
    owner_.live.erase(r);
    r->release();
    EXPECT_TRUE(waitForWorkers());
    host().loop().runPending();
    EXPECT_TRUE(owner_.deliveries.empty());
}

TEST_F(InternetGetTest, ARequestNeverStartedCanBeReleasedAndStartsOnlyOnce)
{
    server_->setRoute("/x", {200, "once", {}, false, false, {}});
    auto* idle = InternetGET::create(update("/x"), hdi::core::__Callback<Owner>(&owner_, &Owner::onResponse),
                                     hdi::core::__Callback<Owner>(&owner_, &Owner::onError));
    ASSERT_NE(idle, nullptr);
    idle->release();

    InternetGET* r = owner_.get(update("/x"));
    EXPECT_FALSE(r->start());
    ASSERT_TRUE(host().loop().runUntil([&] { return owner_.deliveries.count(r) != 0; }, 30s));
    EXPECT_TRUE(waitForWorkers());
    host().loop().runPending();
    EXPECT_EQ(owner_.deliveries.size(), 1u);
    EXPECT_EQ(server_->requests().size(), 1u);
}
} // namespace
