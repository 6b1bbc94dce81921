/*
 * Runs the update check on a worker thread with its own event loop and posts the answer to the
 * thread of the context object. Destroying the checker interrupts the worker and waits for it.
 */
#include "app/UpdateCheck.h"

#include "app/UpdateIni.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>

TUpdateCheck::TUpdateCheck() = default;

TUpdateCheck::~TUpdateCheck() {
    if (!thread_) return;
    thread_->requestInterruption();
    thread_->wait();
}

bool TUpdateCheck::running() const { return thread_ && thread_->isRunning(); }

void TUpdateCheck::CheckUpdate(const QStringList& urls, const QString& productName, const TFileVersion& current,
                               QObject* context, Completion done) {
    if (running()) return;
    thread_.reset(QThread::create([urls, productName, current, context, done = std::move(done)] {
        // Created inside the worker, so the manager and its replies belong to this thread and are
        // served by the loop below.
        QNetworkAccessManager manager;
        QEventLoop loop;
        std::optional<UpdateIni> found;
        bool answered = false;
        FetchUpdateIni(manager, urls, productName, [&](std::optional<UpdateIni> ini) {
            found = std::move(ini);
            answered = true;
            loop.quit();
        });
        // The desk closing ends the check at once.
        QTimer stopWatch;
        // An interruption request only sets a flag and wakes no event loop, so the timer looks at
        // it every 50 ms.
        QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&loop] {
            if (QThread::currentThread()->isInterruptionRequested()) loop.quit();
        });
        stopWatch.start(50);
        // With an empty url list the answer comes before the loop runs; quit would then have no
        // effect and exec would wait on.
        if (!answered) loop.exec();
        if (!found || QThread::currentThread()->isInterruptionRequested()) return;
        const TFileVersion version = found->Version;
        QMetaObject::invokeMethod(
            context, [done, version, current] { done(version > current, version); }, Qt::QueuedConnection);
    }));
    thread_->start();
}
