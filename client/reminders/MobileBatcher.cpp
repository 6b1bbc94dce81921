/*
 * Filters mobile numbers and collects them into comma-separated batches, which Add hands out when
 * full and Rest at the end.
 */
#include "reminders/MobileBatcher.h"

bool IsMobileNumber(const QString& number) {
    const QString m = number.trimmed();
    static const QStringList kPrefixes{"13", "14", "15", "17", "18"};
    if (m.size() != 11 || !kPrefixes.contains(m.left(2))) return false;
    // Digits only: a sign would still read as a number but is no mobile number.
    for (QChar c : m.mid(2))
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<QString> TMobileBatcher::Add(const QString& number) {
    const QString m = number.trimmed();
    if (IsMobileNumber(m) && !batch_.contains(m)) batch_ << m;
    if (batch_.size() < kBatchSize) return std::nullopt;
    // Rest also empties the batch, so the next number starts a new one and duplicates are judged
    // afresh.
    return Rest();
}

std::optional<QString> TMobileBatcher::Rest() {
    if (batch_.isEmpty()) return std::nullopt;
    const QString joined = batch_.join(',');
    batch_.clear();
    return joined;
}
