// The host's main thread and its event loop: the host side of "Stand-in Loop Suite".
//
// The thread that makes the loop is the main thread. Work posted from any thread runs there, one
// item at a time and in the order posted, only when the main thread runs the loop: a test (or a
// modal loop nested inside an item) decides when. Nothing runs by itself in the background.
#pragma once

#include "platform/core/suites.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace standin
{
class EventLoop final : public standin_api::LoopSuite
{
public:
    EventLoop();
    // Work still queued is dropped without running (its captures are destroyed here).
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // ---- what the plug-in calls, through the suite ------------------------------------------------
    void post(std::function<void()> work) override;
    bool isMainThread() override;
    void expect() override;
    void settle() override;

    // ---- what the host's main thread (and a modal loop) calls -------------------------------------
    // Each of these does nothing and returns false/0 off the main thread.
    //
    // Runs the oldest queued item, if there is one; true when one ran.
    bool runOnce();
    // Waits up to the time limit for an item and runs it; true when one ran.
    bool runOnce(std::chrono::milliseconds wait);
    // Runs the items queued at the time of the call (not those they post in turn); their number.
    std::size_t runPending();
    // Runs queued work until the condition holds or the time limit passes; whether it held. The
    // condition is checked before each item and at least every few milliseconds while idle, so a
    // condition made true by another thread is seen without anything being posted.
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

    // Runs queued work until nothing is queued or expected, or the time limit passes; whether
    // everything settled. Waits without polling: a post or a settle wakes it.
    bool runUntilSettled(std::chrono::milliseconds timeout);

    std::size_t pendingCount() const;
    // Work announced by expect and not settled yet.
    std::size_t expectedCount() const;
    // Destroys the queued work without running it (before a plug-in's code goes away); its number.
    std::size_t dropPending();

private:
    bool takeOne(std::function<void()>& out, std::chrono::steady_clock::time_point until);

    const std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
    std::size_t expected_ = 0;
};
} // namespace standin
