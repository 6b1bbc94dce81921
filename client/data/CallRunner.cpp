#include "data/CallRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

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

void RunBlocking(const std::function<void()>& call)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    static CallWorker worker;
    QEventLoop loop;
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    worker.Post([&] {
        call();
        // The quit is queued to this thread, so it cannot arrive before exec() runs; it is
        // posted before `done`, so the loop still exists when it is posted.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        {
            std::lock_guard lock(doneMutex);
            done = true;
        }
        doneSignal.notify_one();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop may also end early (the application quitting): the call still finishes first.
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}
