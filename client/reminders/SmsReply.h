#pragma once
// What the desk reads in the gateway's reply to a batch: "000" in front when it was
// accepted, and the number of messages charged between "/Send:" and "/Consumption".
#include <QString>

// The characters of FullStr after the first StrLeft and before the first StrRight
// that follows it; empty when either is missing.
QString GetStringBetween(const QString& FullStr, const QString& StrLeft, const QString& StrRight);

struct SmsReply {
    bool accepted = false;
    int count = 0;  // 0 when an accepted reply lacks the markers or their number
};

SmsReply ParseSmsReply(const QString& reply);
