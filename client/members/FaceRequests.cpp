/*
 * Registers and removes faces by posting a JSON body to the face service and reducing its reply to
 * a FaceAnswer. Both public functions write their members through OrderedObject, then hand path
 * and body to Post, which sends them and judges the reply. The application id, service address and
 * database id are read at each call, so a changed setting applies to the next request.
 */
#include "members/FaceRequests.h"

#include "app/Main.h"
#include "app/UGlobalvar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

namespace {

// One value as compact JSON text, escaped by Qt's own writer.
QString JsonText(const QJsonValue& value) {
    // QJsonDocument takes only an array or object at the top, so the value is wrapped and the
    // brackets cut off: ["a"] becomes "a".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// QJsonObject sorts its members by name; the service's bodies have a fixed order.
QString OrderedObject(std::initializer_list<std::pair<QString, QJsonValue>> members) {
    QStringList written;
    for (const auto& [name, value] : members) written << JsonText(name) + ':' + JsonText(value);
    return '{' + written.join(',') + '}';
}

FaceAnswer Post(TfrmMain& main, const QString& path, const QString& body) {
    // The paths begin with a slash, so trailing ones are dropped to avoid a double slash.
    QString base = main.s_FaceApiUrl;
    while (base.endsWith('/')) base.chop(1);
    const QString answer = main.PostHttp(base + path, body);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return FaceAnswer::Unreadable;
    // A missing or non-string "errormsg" reads as an empty string and so counts as Refused.
    return document.object().value("errormsg").toString() == "OK" ? FaceAnswer::Ok : FaceAnswer::Refused;
}

}  // namespace

FaceAnswer PostNewPerson(TfrmMain& main, const QString& personId, const QByteArray& picture) {
    return Post(main, "/youtu/api/newperson",
                OrderedObject({{"app_id", UGlobalvar::appid},
                               {"group_ids", QJsonArray{main.s_DatabaseId}},
                               {"person_id", personId.trimmed()},
                               {"image", QString::fromLatin1(picture.toBase64())}}));
}

FaceAnswer PostDelPerson(TfrmMain& main, const QString& personId) {
    return Post(main, "/youtu/api/delperson",
                OrderedObject({{"app_id", UGlobalvar::appid}, {"person_id", personId.trimmed()}}));
}
