/*
 * Builds the face service's signature text from the held account values and two times, signs it
 * with HMAC-SHA1 and replaces the held signature once it is old enough. RenewSignatureIfDue drives
 * the rest: it tests the age, builds and signs the text, puts the result in UGlobalvar and then
 * writes it to the domain table together with the renewal time.
 */
#include "app/FaceSignature.h"

#include "app/MessageBox.h"
#include "app/UGlobalvar.h"
#include "data/DateFormats.h"
#include "data/DbAccessor.h"
#include "data/QuotedStr.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kServiceOffsetSeconds = 28800;
constexpr quint32 kRandomBound = 1410065407;
}  // namespace

qint64 ServiceSeconds(const QDateTime& local) {
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    // 08:00 on 1 January 1970 gives 28800 - 28800 = 0, whatever time zone the machine is set to.
    return asUtc.toSecsSinceEpoch() - kServiceOffsetSeconds;
}

QString SignatureText(const QDateTime& now, quint32 random) {
    return "u=" + UGlobalvar::YoutuQQ + "&a=" + UGlobalvar::appid + "&k=" + UGlobalvar::AppSecret +
           "&e=" + QString::number(ServiceSeconds(now.addMSecs(30 * kMsPerDay))) +
           "&t=" + QString::number(ServiceSeconds(now)) + "&r=" + QString::number(random) + "&f=";
}

QString GenerateSignature(const QString& text, const QString& key) {
    const QByteArray bytes = text.toUtf8();
    const QByteArray digest = QMessageAuthenticationCode::hash(bytes, key.toUtf8(), QCryptographicHash::Sha1);
    // Qt's encoder never breaks lines, so the signature is one line as the service wants.
    return QString::fromLatin1((digest + bytes).toBase64());
}

bool SignatureDue(const QDateTime& renewed, const QDateTime& now) {
    if (!renewed.isValid()) return true;
    // The division drops the part day: 28 days and 23 hours give 28 and are not due, 29 days are.
    // The absolute value makes a renewal time far in the future due as well.
    return qAbs(renewed.msecsTo(now)) / kMsPerDay > 28;
}

void RenewSignatureIfDue(TDBAccessor& dba, const QDateTime& renewed, const QDateTime& now, QWidget* parent) {
    if (!SignatureDue(renewed, now)) return;
    const QString text = SignatureText(now, QRandomGenerator::system()->bounded(kRandomBound));
    UGlobalvar::youtusignature = GenerateSignature(text, UGlobalvar::youtuSecretKey);
    if (!dba.ExecuteCommand("update domain set youtusignature=" + QuotedStr(UGlobalvar::youtusignature) +
                            ",youtuexpirestime=" + QuotedStr(DateFormats::DateTimeToStr(now)) + " "))
        Messages::show(parent, QStringLiteral("对不起，保存签名失败！"), QStringLiteral("提示"),
                       Messages::Icon::Question);
}
