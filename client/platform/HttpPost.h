#pragma once
// A POST that the calling window waits for: the window keeps painting but takes
// no input until the answer is in or the time is up.
#include <QByteArray>

class QNetworkAccessManager;
class QNetworkRequest;

// The answer's body; empty when the request fails, the server answers with an
// error status, or no whole answer has come within timeoutMs.
QByteArray PostAndWait(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& body,
                       int timeoutMs);
