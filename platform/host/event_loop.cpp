#include "platform/host/event_loop.h"

#include <algorithm>
#include <utility>

namespace standin
{
namespace
{
// How long an idle runUntil waits before it looks at its condition again.
constexpr std::chrono::milliseconds kIdleSlice{5};
} // namespace

// The building thread is the main thread for the loop's whole life.
EventLoop::EventLoop() : mainThread_(std::this_thread::get_id()) {}

EventLoop::~EventLoop()
{
    dropPending();
}

std::size_t EventLoop::dropPending()
{
    // Destroy the dropped work outside the lock: its captures may post or lock in turn.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping leaves the queue empty at once; the dropped items are destroyed when this
        // returns.
        dropped.swap(queue_);
    }
    return dropped.size();
}

void EventLoop::post(std::function<void()> work)
{
    // An empty function is never queued, so everything taken can be called.
    if (!work)
    {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_all();
}

void EventLoop::expect()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++expected_;
}

void EventLoop::settle()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An unbalanced settle must not hide work expected by another.
        if (expected_ > 0)
        {
            --expected_;
        }
    }
    posted_.notify_all();
}

bool EventLoop::isMainThread()
{
    return std::this_thread::get_id() == mainThread_;
}

bool EventLoop::takeOne(std::function<void()>& out, std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns false only if the queue is still empty at the deadline; a deadline already past
    // makes this a poll.
    if (!posted_.wait_until(lock, until, [this] { return !queue_.empty(); }))
    {
        return false;
    }
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool EventLoop::runOnce()
{
    return runOnce(std::chrono::milliseconds(0));
}

bool EventLoop::runOnce(std::chrono::milliseconds wait)
{
    if (!isMainThread())
    {
        return false;
    }
    std::function<void()> work;
    // A negative wait is clamped to zero.
    if (!takeOne(work, std::chrono::steady_clock::now() + std::max(wait, std::chrono::milliseconds(0))))
    {
        return false;
    }
    work();
    return true;
}

std::size_t EventLoop::runPending()
{
    if (!isMainThread())
    {
        return 0;
    }
    // Counted up front, so work posted by these items waits for a later call: with 3 pending, the
    // first posting 2 more, this runs 3.
    std::size_t count = pendingCount();
    std::size_t ran = 0;
    // An item may run a nested loop that empties the queue, so stop early when nothing is left.
    while (ran < count && runOnce())
    {
        ++ran;
    }
    return ran;
}

bool EventLoop::runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    if (!isMainThread() || !condition)
    {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
        {
            return false;
        }
        std::function<void()> work;
        // Wakes at least every kIdleSlice to look at the condition again, since another thread may
        // change it without posting.
        if (takeOne(work, std::min(deadline, now + kIdleSlice)))
        {
            work();
        }
    }
    return true;
}

bool EventLoop::runUntilSettled(std::chrono::milliseconds timeout)
{
    if (!isMainThread())
    {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The queue is drained before true is returned, even after expected_ reaches zero;
            // false means the deadline passed with neither work nor settling.
            if (!posted_.wait_until(lock, deadline, [this] { return !queue_.empty() || expected_ == 0; }))
            {
                return false;
            }
            if (queue_.empty())
            {
                return true;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

std::size_t EventLoop::expectedCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return expected_;
}

std::size_t EventLoop::pendingCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}
} // namespace standin
