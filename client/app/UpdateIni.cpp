/*
 * Looks for a product's update entry by trying a list of urls in order until one yields a readable
 * version. FetchNext requests one url, and its finished handler either reports the entry or calls
 * FetchNext for the following one. The shared Fetch carries the position and the callback along
 * this chain, so done runs once, with nothing when the list is used up.
 */
#include "app/UpdateIni.h"

#include "app/ProfileFile.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

// An update-info file is a few lines; anything larger is not one.
constexpr qint64 kMaxIniBytes = 64 * 1024;
constexpr int kTimeoutMs = 15000;

struct Fetch {
    // Held by reference: the manager has to outlive the whole chain of requests.
    QNetworkAccessManager& manager;
    QStringList urls;
    QString productName;
    std::function<void(std::optional<UpdateIni>)> done;
    int next = 0;
};

void FetchNext(const std::shared_ptr<Fetch>& fetch) {
    // With an empty list this calls done before FetchUpdateIni returns.
    if (fetch->next >= fetch->urls.size()) {
        fetch->done(std::nullopt);
        return;
    }
    const QUrl url(fetch->urls[fetch->next++]);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = fetch->manager.get(request);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        // The abort ends in the finished handler with an error, so an oversized answer simply
        // moves on to the next url.
        if (reply->bytesAvailable() > kMaxIniBytes) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [fetch, reply, url] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        std::optional<UpdateIni> found;
        // After a redirect the reply's own url is the base for a relative Download, not the one
        // first asked for.
        if (reply->error() == QNetworkReply::NoError && status > 0 && status < 300)
            found = ReadUpdateIni(reply->readAll(), fetch->productName, reply->url().isValid() ? reply->url() : url);
        if (found) {
            fetch->done(found);
        } else {
            FetchNext(fetch);
        }
    });
}

}  // namespace

// The product's name is the section to read. Without a version that parses there is no entry; a
// missing hash or signature does not stop it here and is passed on as null.
std::optional<UpdateIni> ReadUpdateIni(const QByteArray& contents, const QString& productName, const QUrl& source) {
    const auto read = [&](const char* key) { return ProfileFile::readStringIn(contents, productName, key, QString()); };
    const QString versionText = read("Version");
    if (versionText.isNull()) return std::nullopt;
    const auto version = TFileVersion::parse(versionText);
    if (!version) return std::nullopt;
    const QString download = read("Download");
    // A Download of "new.zip" in an info file under /upd/ resolves to /upd/new.zip, while a
    // complete url stays as it is. An empty one gives an empty QUrl, since resolving it would
    // yield the info file itself.
    return UpdateIni{*version, download.isEmpty() ? QUrl() : source.resolved(QUrl(download)), read("SHA256"),
                     read("Signature")};
}

void FetchUpdateIni(QNetworkAccessManager& manager, const QStringList& urls, const QString& productName,
                    std::function<void(std::optional<UpdateIni>)> done) {
    FetchNext(std::make_shared<Fetch>(Fetch{manager, urls, productName, std::move(done)}));
}
