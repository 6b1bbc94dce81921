/*
 * Detects the two placeholders and swaps them for one member's card number and name in a single
 * left-to-right pass, copying other characters unchanged. Matching is case-sensitive.
 */
#include "reminders/SmsPlaceholders.h"

namespace {
const QString kCardId = QStringLiteral("{CardId}");
const QString kName = QStringLiteral("{Name}");
}  // namespace

bool HasSmsPlaceholders(const QString& message) { return message.contains(kCardId) || message.contains(kName); }

QString PersonalSms(const QString& message, const QString& cardId, const QString& name) {
    // One pass, so a name that itself reads "{CardId}" stays as it is.
    QString personal;
    // With "{Name}, hi" and the name "Li", the index jumps from 0 to 6 and the result is "Li, hi".
    for (qsizetype at = 0; at < message.size();) {
        if (message.mid(at, kCardId.size()) == kCardId) {
            personal += cardId;
            at += kCardId.size();
        } else if (message.mid(at, kName.size()) == kName) {
            personal += name;
            at += kName.size();
        } else {
            personal += message[at++];
        }
    }
    return personal;
}
