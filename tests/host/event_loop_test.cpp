/*
 * Checks the host's event loop, reached through the fixture as host().loop() and through the loop
 * suite. Work posted from any thread waits in a queue until the main thread runs it with runOnce,
 * runPending, runUntil or runUntilSettled. The tests pin down how much each of those runs, and how
 * a loop nested inside a running item shares the queue with the outer one. They also show how
 * expect and settle hold runUntilSettled open for work not yet posted. Calls from other threads
 * run nothing, and a destroyed loop drops its queue without running it.
 */
#include "tests/support/host_only_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
class EventLoopTest : public testsupport::HostOnlyFixture
{
protected:
    standin::EventLoop& loop() { return host().loop(); }
};

TEST_F(EventLoopTest, OfferedThroughTheBasicSuite)
{
    const void* offered = nullptr;
    ASSERT_EQ(
        host().basicSuite()->AcquireSuite(standin_api::kLoopSuite, standin_api::kLoopSuiteVersion, &offered),
        kSPNoError)
        << host().dump();
    auto* suite = static_cast<standin_api::LoopSuite*>(const_cast<void*>(offered));
    ASSERT_NE(suite, nullptr);
    EXPECT_TRUE(suite->isMainThread());
    bool ran = false;
    suite->post([&] { ran = true; });
    EXPECT_FALSE(ran) << "posted work must wait for the loop";
    EXPECT_TRUE(loop().runOnce());
    EXPECT_TRUE(ran);
    host().basicSuite()->ReleaseSuite(standin_api::kLoopSuite, standin_api::kLoopSuiteVersion);
}

TEST_F(EventLoopTest, WorkFromManyThreadsRunsOnTheMainThreadOneAtATimeInOrderPerThread)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> running{0};
    bool overlapped = false;
    bool offMain = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    loop().post(
                        [&, t, i]
                        {
                            // fetch_add returns the count from before this item, so any nonzero
                            // value means another item was running at the same time.
                            overlapped = overlapped || running.fetch_add(1) != 0;
                            offMain = offMain || !loop().isMainThread();
                            // seen is written only from inside items; without the loop's
                            // one-at-a-time rule these pushes would race.
                            seen[t].push_back(i);
                            running.fetch_sub(1);
                        });
                }
            });
    }
    for (auto& th : threads)
    {
        // Joining first means every post has happened before the loop runs, so what follows tests
        // only the running, not the posting.
        th.join();
    }
    int total = 0;
    // The condition recounts every vector each time it is asked and holds once 800 items (4 × 200)
    // have run; total keeps the last count for the failure message.
    ASSERT_TRUE(loop().runUntil(
        [&]
        {
            total = 0;
            for (const auto& s : seen)
            {
                total += static_cast<int>(s.size());
            }
            return total == kThreads * kEach;
        },
        5s))
        << total << " ran\n"
        << host().dump();
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(offMain);
    for (int t = 0; t < kThreads; ++t)
    {
        for (int i = 0; i < kEach; ++i)
        {
            // Items from one thread must keep their posting order, even though items from
            // different threads interleave.
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
}

TEST_F(EventLoopTest, RunPendingLeavesWorkPostedByTheItemsItRuns)
{
    std::vector<int> order;
    loop().post(
        [&]
        {
            order.push_back(1);
            loop().post([&] { order.push_back(3); });
        });
    loop().post([&] { order.push_back(2); });
    // runPending runs only the two items queued when it started; the third, posted by the first
    // item while it ran, waits for the next call.
    EXPECT_EQ(loop().runPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(loop().pendingCount(), 1u);
    EXPECT_EQ(loop().runPending(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A modal dialog runs its own loop inside an item; the items behind it run inside, in order, and
// the outer loop does not run them a second time.
TEST_F(EventLoopTest, NestedLoopRunsLaterItemsOnce)
{
    std::vector<int> order;
    loop().post(
        [&]
        {
            order.push_back(1);
            // This nested loop runs items 2 and 3, which the outer runPending has not yet taken,
            // before item 1 goes on to push 4.
            while (loop().runOnce())
            {
            }
            order.push_back(4);
        });
    loop().post([&] { order.push_back(2); });
    loop().post([&] { order.push_back(3); });
    EXPECT_EQ(loop().runPending(), 1u) << "the nested loop took the other two";
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(EventLoopTest, RunUntilSeesAConditionSetByAnotherThreadAndStopsAtItsTimeLimit)
{
    std::atomic<bool> flag{false};
    std::thread setter(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            flag = true;
        });
    EXPECT_TRUE(loop().runUntil([&] { return flag.load(); }, 5s));
    setter.join();

    const auto start = std::chrono::steady_clock::now();
    // A condition that never holds returns false once 50 ms have passed; the 2 s upper bound
    // catches a wait that ignores its limit.
    EXPECT_FALSE(loop().runUntil([] { return false; }, 50ms));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 50ms);
    EXPECT_LT(took, 2s);
}

TEST_F(EventLoopTest, RunOnceWaitsForWorkPostedLater)
{
    bool ran = false;
    std::thread poster(
        [&]
        {
            std::this_thread::sleep_for(10ms);
            loop().post([&] { ran = true; });
        });
    // With a time limit, runOnce blocks on the empty queue until the poster's item arrives about
    // 10 ms later, instead of returning at once.
    EXPECT_TRUE(loop().runOnce(5s));
    poster.join();
    EXPECT_TRUE(ran);
    // With nothing more posted, it gives up after 10 ms and returns false.
    EXPECT_FALSE(loop().runOnce(10ms));
}

TEST_F(EventLoopTest, RunUntilSettledWaitsForExpectedWorkAndNothingElse)
{
    EXPECT_TRUE(loop().runUntilSettled(0ms)) << "nothing queued or expected";

    // Expected work another thread posts later runs before the wait ends, and so does what it posts.
    std::vector<int> ran;
    // expect raises a count of work still to come. runUntilSettled keeps going until that count is
    // back to zero and nothing is queued, so item 2, posted by item 1 on the main thread, runs
    // too.
    loop().expect();
    std::thread worker(
        [&]
        {
            std::this_thread::sleep_for(50ms);
            loop().post(
                [&]
                {
                    ran.push_back(1);
                    loop().post([&] { ran.push_back(2); });
                });
            loop().settle();
        });
    EXPECT_TRUE(loop().runUntilSettled(30s));
    worker.join();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // Expected work that will never come settles without anything posted.
    loop().expect();
    std::thread cancelled([&] { loop().settle(); });
    EXPECT_TRUE(loop().runUntilSettled(30s));
    cancelled.join();

    // Work never settled holds the wait to its time limit.
    loop().expect();
    EXPECT_FALSE(loop().runUntilSettled(20ms));
    loop().settle();
    // Each settle balances one expect, so after three pairs the count is zero.
    EXPECT_EQ(loop().expectedCount(), 0u);
}

TEST_F(EventLoopTest, OffTheMainThreadTheLoopRunsNothing)
{
    bool ran = false;
    loop().post([&] { ran = true; });
    bool isMain = true;
    bool once = true;
    std::size_t pending = 1;
    bool until = true;
    std::thread other(
        [&]
        {
            isMain = loop().isMainThread();
            // Each run call made from this thread returns at once without running anything, so the
            // item stays queued for the main thread.
            once = loop().runOnce();
            pending = loop().runPending();
            until = loop().runUntil([] { return true; }, 10ms);
        });
    other.join();
    EXPECT_FALSE(isMain);
    EXPECT_FALSE(once);
    EXPECT_EQ(pending, 0u);
    EXPECT_FALSE(until);
    EXPECT_FALSE(ran);
    EXPECT_EQ(loop().pendingCount(), 1u);
}

TEST(EventLoopAlone, DroppedWorkIsDestroyedWithoutRunning)
{
    auto token = std::make_shared<int>(0);
    bool ran = false;
    {
        standin::EventLoop loop;
        loop.post([token, &ran] { ran = true; });
        // The queued closure's copy of the shared_ptr raises the count to 2. Once the loop is
        // destroyed the count drops back to 1, so the closure was destroyed without ever running.
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(token.use_count(), 1);
}
} // namespace
