/*
 * Cuts the acceptance flag and the charged count out of the gateway's reply text by searching for
 * fixed markers.
 */
#include "reminders/SmsReply.h"

QString GetStringBetween(const QString& FullStr, const QString& StrLeft, const QString& StrRight) {
    const qsizetype left = FullStr.indexOf(StrLeft);
    if (left < 0) return {};
    // The right marker is searched for only past the left one, so an earlier copy of it is
    // ignored.
    const qsizetype from = left + StrLeft.size();
    const qsizetype right = FullStr.indexOf(StrRight, from);
    if (right < 0) return {};
    return FullStr.mid(from, right - from);
}

SmsReply ParseSmsReply(const QString& reply) {
    SmsReply parsed;
    parsed.accepted = reply.startsWith("000");
    if (!parsed.accepted) return parsed;
    bool ok = false;
    const int count = GetStringBetween(reply, "/Send:", "/Consumption").trimmed().toInt(&ok);
    parsed.count = ok && count >= 0 ? count : 0;
    return parsed;
}
