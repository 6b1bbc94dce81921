/*
 * Makes an asynchronous POST look like a plain call by running a local event loop until the reply
 * finishes or the deadline aborts it.
 */
#include "platform/HttpPost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

QByteArray PostAndWait(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& body,
                       int timeoutMs) {
    const std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // An aborted reply finishes with an error, so a silent server counts as a failure.
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // A reply that has already finished might never wake the loop, so it is entered only while an
    // answer is still due.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}
