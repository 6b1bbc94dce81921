#include "platform/SmsBalance.h"

bool IsSmsBalance(const QString& reply) {
    // Digits, then at most one point with digits after it: no sign, blank or exponent.
    const qsizetype point = reply.indexOf('.');
    const QString whole = point < 0 ? reply : reply.left(point);
    const QString fraction = point < 0 ? QString() : reply.mid(point + 1);
    const auto digits = [](const QString& text) {
        if (text.isEmpty()) return false;
        for (const QChar c : text)
            if (c < '0' || c > '9') return false;
        return true;
    };
    return digits(whole) && (point < 0 || digits(fraction));
}
