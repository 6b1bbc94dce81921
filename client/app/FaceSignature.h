#pragma once
// The face service's request signature: made at start-up when the stored one
// is older than 28 days, kept in the organisation record, sent with every request.
#include <QDateTime>
#include <QString>

class TDBAccessor;
class QWidget;

// "u=…&a=…&k=…&e=…&t=…&r=…&f=" for the held account values, now, and random r.
QString SignatureText(const QDateTime& now, quint32 random);

// Base64 of HMAC-SHA1(key, text) followed by the text's bytes, on one line.
QString GenerateSignature(const QString& text, const QString& key);

// The service's clock: local time read as if it were UTC, less 8 hours.
qint64 ServiceSeconds(const QDateTime& local);

// Due when the whole days between the last renewal and now are more than 28
// (a record without a time counts as long ago).
bool SignatureDue(const QDateTime& renewed, const QDateTime& now);

// Renews the held signature when due and stores it; a failure to store is shown
// and the new signature is used for the run all the same.
void RenewSignatureIfDue(TDBAccessor& dba, const QDateTime& renewed, const QDateTime& now, QWidget* parent);
