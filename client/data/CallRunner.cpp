#include "data/CallRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <thread>

void RunBlocking(const std::function<void()>& call)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    QEventLoop loop;
    // The quit is queued to this thread, so it cannot arrive before exec() runs.
    std::thread worker([&] {
        call();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}
