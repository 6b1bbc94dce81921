#include "data/CallRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// One long-lived thread carries the main thread's calls: starting a thread per
// call would cost more than many of the calls themselves.
class CallWorker {
public:
    CallWorker() : thread_([this] { Serve(); }) {}
    ~CallWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void Serve() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

void RunBlocking(const std::function<void()>& call) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    static CallWorker worker;
    // Most calls answer within a few milliseconds: wait for those plainly, and keep the
    // windows painting (user input held back) only for the ones that take longer.
    constexpr auto kPlainWait = std::chrono::milliseconds(15);
    QEventLoop loop;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool looping = false;
    worker.Post([&] {
        call();
        std::lock_guard lock(mutex);
        done = true;
        // Only a loop that is sure to run is told to quit; queued, so it cannot come too early.
        if (looping) QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        finished.notify_one();
    });
    {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, kPlainWait, [&] { return done; })) return;
        looping = true;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop may also end early (the application quitting): the call still finishes first.
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
}
