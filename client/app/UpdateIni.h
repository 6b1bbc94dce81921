#pragma once
// The update-info file "Update.ini" on the server's web port: in the section named
// after the product, "Version" (a dotted version), "Download" (the package's
// address, absolute or relative to the file's own), "SHA256" and "Signature" (the
// package's hash and the publisher's Ed25519 signature, Base64).
#include "platform/FileVersion.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

struct UpdateIni {
    TFileVersion Version;
    QUrl Download;
    QString Sha256;
    QString Signature;
};

// Nothing when the section is missing or its version cannot be read; source is the
// address the contents came from, against which a relative "Download" is resolved.
std::optional<UpdateIni> ReadUpdateIni(const QByteArray& contents, const QString& productName, const QUrl& source);

// Fetches the urls in order and answers with the first that yields a version; any
// failure, a status of 300 or more, or a file past a sane size counts as no answer.
// done is called once, on manager's thread, unless manager goes first.
void FetchUpdateIni(QNetworkAccessManager& manager, const QStringList& urls, const QString& productName,
                    std::function<void(std::optional<UpdateIni>)> done);
