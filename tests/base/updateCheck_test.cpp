/*
 * Tests the update check through a fixture with a local HTTPS server, a scripted dialog host and a
 * main-thread loop that settle() runs. Each test sets the server's answer for the version path and
 * may script the user's actions in the update dialog. It then calls checkForUpdate, maybeAutoCheck
 * or startAutoCheckIfDue, and settles so the answer posted from the worker reaches the main
 * thread. Outcomes are read from the dialog showings, the host's alerts, the requests the server
 * saw, and the prefs fields reportResult, pendingRequest, checkDue, dueDateText and
 * autoCheckTriggered.
 */
#include "tests/support/update_fixture.h"

#include "platform/host/dialogs.h"
#include "tests/support/closed_port.h"
#include "tests/support/curl_options.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace updatetest;
namespace user = standin::user;

// These are the alert and dialog texts the check must produce exactly.
const std::string kUpToDate = "Your Kestrin plugin is up to date.";
const std::string kNotSupported = "This version of Kestrin is not currently supported.";
const std::string kNotListed =
    "The plugin Kestrin is not currently listed. Please contact support@quazel.example.";
const std::string kFailed =
    "Software update check for Kestrin plugin failed. Please check quazel.example web site "
    "for a product update, then contact support@quazel.example if this problem persists.";

// Of a longer answer the first 4096 bytes are the answer; the rest is never read.
const std::string kAtTheBound = "17" + std::string(4094, ' ');
// "17" plus 4094 blanks is exactly 4096 bytes, the most that is read, so it is shown whole.
// kOverTheBound adds text past the bound that must not appear.
const std::string kAtTheBoundShown = "Kestrin update available: " + kAtTheBound;
const std::string kOverTheBound = kAtTheBound + "never shown";
// An 8000-byte 404 page with no number; although it exceeds the bound, the cases expect it handled
// like the short page of letters.
const std::string kLongErrorPage = "<html><body>" + std::string(8000, 'x') + "</body></html>";

class UpdateCheckTest : public UpdateFixture
{
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        // The dialog is built before each test, so scripts and showings refer to it.
        buildDialog();
    }

    // The message of every showing of the update dialog, in order.
    std::vector<std::string> dialogMessages() const
    {
        std::vector<std::string> out;
        // host() is not const, hence the cast. Showings with another title or without widgets are
        // skipped, and widget 0 holds the message.
        for (const auto& s : const_cast<UpdateCheckTest*>(this)->host().dialogs().showings())
        {
            if (s.title == kDialogTitle && !s.opened.widgets.empty())
            {
                out.push_back(s.opened.widgets[0].text);
            }
        }
        return out;
    }

    int versionRequests() const
    {
        int n = 0;
        for (const auto& r : server().requests())
        {
            // Only requests for the version path count, so each test can check that exactly one
            // check, or none, reached the server.
            n += r == kVersionPath ? 1 : 0;
        }
        return n;
    }
};

// One answer of the server, asked for by the user or not: the dialog's message, if it showed,
// and the alert, if one came.
struct AnswerCase
{
    const char* name;
    const char* body;
    // This is the HTTP status the server sends; the cases show it does not decide the outcome when
    // the body holds a number.
    int status;
    // This is the argument to checkForUpdate: when true, results are reported even when nothing is
    // new.
    bool reported;
    const char* message; // empty: no dialog
    std::string alert;   // empty: no alert
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateCheckAnswers : public UpdateCheckTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(UpdateCheckAnswers, ShowTheDialogOrTheAlertForTheAnswer)
{
    const AnswerCase& c = GetParam();
    answer(kVersionPath, c.body, c.status);
    // Command-period dismisses the dialog if it shows, so the check can finish.
    host().dialogs().scriptFor(kDialogTitle, {user::pressCommandPeriod()});
    prefs->checkForUpdate(c.reported);
    settle();
    std::vector<std::string> expectedMessages;
    // An empty message means no dialog is expected; testing the first byte detects the empty
    // string.
    if (*c.message != 0)
    {
        expectedMessages.push_back(c.message);
    }
    EXPECT_EQ(dialogMessages(), expectedMessages) << host().dump();
    std::vector<std::string> expectedAlerts;
    if (!c.alert.empty())
    {
        expectedAlerts.push_back(c.alert);
    }
    EXPECT_EQ(host().alerts(), expectedAlerts) << host().dump();
    EXPECT_EQ(versionRequests(), 1);
    // Showing the dialog or an empty body clears reportResult; other outcomes leave the flag
    // unchecked here.
    if (*c.message != 0 || *c.body == 0)
    {
        EXPECT_FALSE(prefs->reportResult);
    }
}

// A body the cases call the same version shows "up to date" only when reported. Another number
// shows the update dialog either way, whatever the status, and the body is shown as received. -1
// and 0, and pages without a number, show "up to date" when reported and an alert when not. -2 and
// "nan" show nothing unreported. An empty body alerts failure only when reported.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateCheckAnswers,
    ::testing::Values(
        AnswerCase{"sameVersionReported", "16.092", 200, true, kUpToDate.c_str(), ""},
        AnswerCase{"sameVersionUnreported", "16.092", 200, false, "", ""},
        AnswerCase{"newerReported", "16.1", 200, true, "Kestrin update available: 16.1", ""},
        AnswerCase{"newerUnreported", "16.1", 200, false, "Kestrin update available: 16.1", ""},
        AnswerCase{"newerWithLineBreakShownWhole", "17\n", 200, false, "Kestrin update available: 17\n", ""},
        AnswerCase{"newerWithBlanksAndWords", "  16.5 beta", 200, false,
                   "Kestrin update available:   16.5 beta", ""},
        AnswerCase{"newerInAnErrorStatus", "17", 500, false, "Kestrin update available: 17", ""},
        AnswerCase{"notSupportedReported", "-1", 200, true, kUpToDate.c_str(), ""},
        AnswerCase{"notSupportedUnreported", "-1", 200, false, "", kNotSupported},
        AnswerCase{"minusTwoReported", "-2", 200, true, kUpToDate.c_str(), ""},
        AnswerCase{"minusTwoUnreported", "-2", 200, false, "", ""},
        AnswerCase{"notListedReported", "0", 200, true, kUpToDate.c_str(), ""},
        AnswerCase{"notListedUnreported", "0", 200, false, "", kNotListed},
        AnswerCase{"pageOfLettersReported", "<html>Not here</html>", 404, true, kUpToDate.c_str(), ""},
        AnswerCase{"pageOfLettersUnreported", "<html>Not here</html>", 404, false, "", kNotListed},
        AnswerCase{"emptyReported", "", 200, true, "", kFailed},
        AnswerCase{"emptyUnreported", "", 200, false, "", ""},
        AnswerCase{"notANumberReported", "nan", 200, true, "", ""},
        AnswerCase{"notANumberUnreported", "nan", 200, false, "", ""},
        // Only valid UTF-8 is shown: each broken sequence becomes one U+FFFD.
        AnswerCase{"validUtf8Kept", "17 \xC3\xBC \xF0\x9F\x98\x80", 200, false,
                   "Kestrin update available: 17 \xC3\xBC \xF0\x9F\x98\x80", ""},
        AnswerCase{"strayBytesReplaced", "17 \xFF beta \xE2\x82", 200, false,
                   "Kestrin update available: 17 \uFFFD beta \uFFFD", ""},
        AnswerCase{"overlongAndSurrogateReplaced", "17 \xC0\xAF \xED\xA0\x80", 200, false,
                   "Kestrin update available: 17 \uFFFD\uFFFD \uFFFD\uFFFD\uFFFD", ""},
        AnswerCase{"atTheSizeBound", kAtTheBound.c_str(), 200, false, kAtTheBoundShown.c_str(), ""},
        AnswerCase{"overTheSizeBoundReported", kOverTheBound.c_str(), 200, true, kAtTheBoundShown.c_str(),
                   ""},
        AnswerCase{"overTheSizeBoundUnreported", kOverTheBound.c_str(), 200, false, kAtTheBoundShown.c_str(),
                   ""},
        AnswerCase{"longErrorPageReported", kLongErrorPage.c_str(), 404, true, kUpToDate.c_str(), ""},
        AnswerCase{"longErrorPageUnreported", kLongErrorPage.c_str(), 404, false, "", kNotListed}),
    [](const auto& info) { return std::string(info.param.name); });

// A slow answer is waited for as long as the host's own time-outs allow, and no longer. Here ten
// bytes a second for two seconds: above the host's lowest rate, over the span it shortens to a
// second.
struct SlowCase
{
    // hostTotalMs is the host's total time-out; shown says whether the update dialog is expected.
    const char* name;
    int64_t hostTotalMs;
    bool shown;
};

void PrintTo(const SlowCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateCheckSlowAnswer : public UpdateCheckTest, public ::testing::WithParamInterface<SlowCase>
{
};

TEST_P(UpdateCheckSlowAnswer, HasTheHostsTimeOuts)
{
    const SlowCase& c = GetParam();
    // With trickleMs at 100, these twenty bytes arrive at ten a second and take two seconds.
    const std::string body = "17" + std::string(18, ' ');
    testsupport::HttpsServer::Route route;
    route.body = body;
    route.trickleMs = 100;
    server().setRoute(kVersionPath, route);
    // The one-second low-speed span never triggers because the rate stays above the host's lowest,
    // so only the total time-out can cut the answer off.
    host().networkSettings().lowSpeedSeconds = 1;
    host().networkSettings().totalTimeoutMs = c.hostTotalMs;
    // The dialog is scripted only when it should appear.
    if (c.shown)
    {
        host().dialogs().scriptFor(kDialogTitle, {user::pressCommandPeriod()});
    }

    prefs->checkForUpdate(true);
    settle();

    EXPECT_EQ(dialogMessages(), c.shown ? std::vector<std::string>{"Kestrin update available: " + body}
                                        : std::vector<std::string>{})
        << host().dump();
    // A time-out brings neither dialog nor alert, even though the check was reported.
    EXPECT_EQ(host().alerts(), std::vector<std::string>{}) << host().dump();
    // Either way the request has finished and been released.
    EXPECT_EQ(prefs->pendingRequest, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Slow, UpdateCheckSlowAnswer,
                         ::testing::Values(SlowCase{"withinTheHostsTimeOut", 20000, true},
                                           SlowCase{"pastTheHostsTimeOut", 1000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Past a second or two the bounds show only after waiting them out, so the check's request is read
// where it reaches libcurl: with host bounds looser than any the check could bring, its total
// time-out, lowest rate and span are the host's, unchanged.
TEST_F(UpdateCheckTest, TheRequestTakesTheHostsTimeOutsAsTheyAre)
{
    // Collects the numeric libcurl options the request sets, for reading back after the check.
    testsupport::CurlOptionsSeen seen;
    answer(kVersionPath, "17");
    auto& net = host().networkSettings();
    // Three hours, a one-byte rate and an hour's span are looser than anything the check would
    // add, so equality shows the host values passed through unchanged.
    net.totalTimeoutMs = 3 * 60 * 60 * 1000;
    net.lowSpeedBytesPerSecond = 1;
    net.lowSpeedSeconds = 60 * 60;
    host().dialogs().scriptFor(kDialogTitle, {user::pressCommandPeriod()});

    prefs->checkForUpdate(true);
    settle();

    EXPECT_EQ(dialogMessages(), std::vector<std::string>{"Kestrin update available: 17"}) << host().dump();
    EXPECT_EQ(seen.number(CURLOPT_TIMEOUT_MS), net.totalTimeoutMs);
    EXPECT_EQ(seen.number(CURLOPT_LOW_SPEED_LIMIT), net.lowSpeedBytesPerSecond);
    EXPECT_EQ(seen.number(CURLOPT_LOW_SPEED_TIME), net.lowSpeedSeconds);
}

TEST_F(UpdateCheckTest, TheAutomaticCheckRunsOncePerRunOfTheHost)
{
    answer(kVersionPath, "16.092");
    // Three attempts within one run start a single request.
    prefs->maybeAutoCheck();
    settle();
    prefs->maybeAutoCheck();
    prefs->startAutoCheckIfDue();
    settle();
    EXPECT_EQ(versionRequests(), 1) << host().dump();
    EXPECT_TRUE(prefs->autoCheckTriggered);
    // Nothing was shown, so the check stays due for the next run of the host.
    EXPECT_TRUE(prefs->checkDue);
}

struct AutoCase
{
    const char* name;
    bool autoCheck;
    bool due;
    // requests is the number of version requests expected after maybeAutoCheck.
    int requests;
};

// Names the case in ctest's output instead of a byte dump.
void PrintTo(const AutoCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateAutoCheck : public UpdateCheckTest, public ::testing::WithParamInterface<AutoCase>
{
};

TEST_P(UpdateAutoCheck, StartsOnlyWhenOnAndDue)
{
    answer(kVersionPath, "16.092");
    prefs->autoCheck = GetParam().autoCheck;
    prefs->checkDue = GetParam().due;
    prefs->maybeAutoCheck();
    settle();
    // Only the on-and-due case gives one request.
    EXPECT_EQ(versionRequests(), GetParam().requests);
    // Considered once, whether it ran or not.
    EXPECT_TRUE(prefs->autoCheckTriggered);
}

INSTANTIATE_TEST_SUITE_P(Auto, UpdateAutoCheck,
                         ::testing::Values(AutoCase{"onAndDue", true, true, 1},
                                           AutoCase{"off", false, true, 0},
                                           AutoCase{"notDue", true, false, 0},
                                           AutoCase{"offNotDue", false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, TheAboutBoxStillChecksWhenAutomaticChecksAreOff)
{
    answer(kVersionPath, "16.092");
    prefs->autoCheck = false;
    host().dialogs().scriptFor(kDialogTitle, {user::pressCommandPeriod()});
    // With automatic checks off, maybeAutoCheck starts nothing, so the About box call that follows
    // makes the request whose answer shows.
    prefs->maybeAutoCheck();
    prefs->checkForUpdate(true);
    settle();
    EXPECT_EQ(dialogMessages(), std::vector<std::string>{kUpToDate}) << host().dump();
    EXPECT_FALSE(prefs->autoCheckTriggered && prefs->pendingRequest != nullptr);
}

TEST_F(UpdateCheckTest, TheDialogShowsTheStoredSettingsAndTheLastAcceptedText)
{
    answer(kVersionPath, "16.1");
    prefs->daysField.setText("99"); // not accepted through the key filter
    prefs->autoCheck = false;
    host().dialogs().scriptFor(kDialogTitle, {user::pressCommandPeriod()});
    prefs->checkForUpdate(false);
    settle();
    ASSERT_EQ(host().dialogs().showings().size(), 1u) << host().dump();
    const auto& opened = host().dialogs().showings()[0].opened;
    // Widget 2, the days field, shows the stored 60 and not the 99 set directly. Widget 1's state
    // 0 matches autoCheck false, and the field opens unfocused.
    EXPECT_EQ(opened.widgets[2].text, "60");
    EXPECT_EQ(opened.widgets[1].state, 0);
    EXPECT_FALSE(opened.widgets[2].focused);
}

TEST_F(UpdateCheckTest, AConnectionErrorIsShownOnlyWhenReportedAndOffline)
{
    // The update server's name leads to a closed loopback port: the network reads as unreachable,
    // and no name server is asked.
    host().networkSettings().connectTo = {testsupport::HttpsServer::updateHostName() + ":443:127.0.0.1:" +
                                          std::to_string(testsupport::closedLoopbackPort())};
    // When unreported, a connection failure shows nothing.
    prefs->checkForUpdate(false);
    settle();
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
    prefs->checkForUpdate(true);
    settle();
    ASSERT_EQ(host().alerts().size(), 1u) << host().dump();
    // The alert starts with the fixed prefix and carries the offline text.
    EXPECT_EQ(host().alerts()[0].rfind(
                  "Unable to establish internet connection to check for Kestrin plugin update: ", 0),
              0u);
    EXPECT_NE(host().alerts()[0].find("Internet appears to be offline."), std::string::npos);
    EXPECT_TRUE(prefs->reportResult) << "an error leaves the flag as it was";
}

TEST_F(UpdateCheckTest, AReportedCheckFailingForAnotherReasonShowsNothing)
{
    host().networkSettings().extraTrustAnchorFile.clear(); // a certificate the host does not trust
    answer(kVersionPath, "17");
    // The check is reported, but a certificate failure is not the offline case, so neither alert
    // nor dialog shows.
    prefs->checkForUpdate(true);
    settle();
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
    EXPECT_TRUE(host().dialogs().showings().empty()) << host().dump();
}

TEST_F(UpdateCheckTest, ACheckAskedForWhileOneRunsIsNotStartedButItsAnswerIsReported)
{
    testsupport::HttpsServer::Route hang;
    hang.hang = true;
    // The hanging route keeps the first request open for the rest of the test.
    server().setRoute(kVersionPath, hang);
    prefs->checkForUpdate(false);
    hdi::core::InternetGET* first = prefs->pendingRequest;
    ASSERT_NE(first, nullptr);
    // The second call starts nothing new and only sets reportResult, so the running request's
    // answer will be reported.
    prefs->checkForUpdate(true);
    EXPECT_EQ(prefs->pendingRequest, first);
    EXPECT_TRUE(prefs->reportResult);
    // Destroying the preferences object stops the request: no callback may reach it.
    prefs.reset();
    settle();
    EXPECT_TRUE(host().alerts().empty()) << host().dump();
}

TEST_F(UpdateCheckTest, AnAnswerWaitingForTheMainThreadNeverReachesADestroyedObject)
{
    answer(kVersionPath, "17");
    prefs->checkForUpdate(true);
    // Bounded wait for the worker to post its answer, without running the main thread.
    for (int i = 0; i < 2000 && host().loop().pendingCount() == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(host().loop().pendingCount(), 0u) << host().dump();
    // The object is destroyed with its answer queued; settling afterwards must run nothing that
    // reaches it.
    prefs.reset();
    settle();
    EXPECT_TRUE(host().dialogs().showings().empty()) << host().dump();
}

TEST_F(UpdateCheckTest, ShowingTheDialogMovesTheDueDateAndClearsDue)
{
    answer(kVersionPath, "16.1");
    // The new due date is today plus 60 days, counted from today and not from the old date.
    prefs->checkFrequencyDays = 60;
    host().dialogs().scriptFor(kDialogTitle, {user::pressCommandPeriod()});
    prefs->maybeAutoCheck();
    settle();
    EXPECT_FALSE(prefs->checkDue) << host().dump();
    EXPECT_EQ(prefs->dueDateText, (kToday + hdi::core::Duration(60)).format("Y-m-d"));
}

TEST_F(UpdateCheckTest, AReportedCheckMovesTheDueDateAndTheFieldShowsTheTypedTextAgain)
{
    answer(kVersionPath, "16.092");
    prefs->daysField.focus();
    // In the first showing, two backspaces clear "60", then 500 is typed and command-period closes
    // the dialog. The second script only closes it. Scripts are used in showing order.
    host().dialogs().scriptFor(kDialogTitle, {user::key(standin::keys::deleteBackward),
                                              user::key(standin::keys::deleteBackward), user::key("5"),
                                              user::key("0"), user::key("0"), user::pressCommandPeriod()});
    host().dialogs().scriptFor(kDialogTitle, {user::pressCommandPeriod()});
    prefs->checkForUpdate(true);
    settle();
    prefs->checkForUpdate(true);
    settle();
    ASSERT_EQ(host().dialogs().showings().size(), 2u) << host().dump();
    // The field shows the typed 500 again, while the stored interval is clamped to 180 and the due
    // date moves 180 days.
    EXPECT_EQ(host().dialogs().showings()[1].opened.widgets[2].text, "500");
    EXPECT_EQ(prefs->checkFrequencyDays, 180);
    EXPECT_EQ(prefs->dueDateText, (kToday + hdi::core::Duration(180)).format("Y-m-d"));
    EXPECT_FALSE(prefs->checkDue);
}

TEST_F(UpdateCheckTest, AnUnreportedCheckThatShowsNothingLeavesTheDueDate)
{
    answer(kVersionPath, "0");
    // A due date after today is set directly. The unreported answer 0 shows nothing, so checkDue
    // stays set and the date is unchanged.
    prefs->dueDateText = "2026-03-01";
    prefs->maybeAutoCheck();
    settle();
    EXPECT_TRUE(prefs->checkDue);
    EXPECT_EQ(prefs->dueDateText, "2026-03-01");
}
} // namespace
