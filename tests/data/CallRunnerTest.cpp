/*
 * Checks on which thread RunBlocking runs a call: away from the main thread when that one asks, so
 * that Qt events go on being handled, and on the caller itself when another thread asks. Flag
 * carries the signal from the event loop to the running call.
 */
#include <gtest/gtest.h>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "data/CallRunner.h"

namespace {

// A flag one thread raises and another waits for, up to a generous bound.
class Flag {
public:
    void Raise() {
        std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex_);
        // The predicate lets a Raise() that came before Wait() count and ignores spurious
        // wake-ups; without a raise the result is false after 30 seconds.
        return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

TEST(CallRunner, TheMainThreadKeepsHandlingEventsWhileACallRuns) {
    Flag eventHandled;
    // A zero-delay timer fires only from a running event loop, here the one turning while
    // RunBlocking waits.
    QTimer::singleShot(0, [&] { eventHandled.Raise(); });
    bool sawEvent = false;
    std::thread::id callThread;
    RunBlocking([&] {
        callThread = std::this_thread::get_id();
        sawEvent = eventHandled.Wait();  // only the main thread's event loop can raise it
    });
    EXPECT_TRUE(sawEvent);
    EXPECT_NE(callThread, std::this_thread::get_id());
}

TEST(CallRunner, OtherThreadsRunTheCallThemselves) {
    std::thread::id caller, callThread;
    std::thread worker([&] {
        caller = std::this_thread::get_id();
        RunBlocking([&] { callThread = std::this_thread::get_id(); });
    });
    // Joining makes both ids, written by the worker, visible before they are compared.
    worker.join();
    EXPECT_EQ(callThread, caller);
}

}  // namespace
