/*
 * Turns dotted version text into four 16-bit numbers and back; the program's own version goes
 * through the same parser as other text.
 */
#include "platform/FileVersion.h"

#include "common/BuildSettings.h"

#include <QStringList>

#include <algorithm>

std::optional<TFileVersion> TFileVersion::parse(const QString& text) {
    const QStringList parts = text.trimmed().split('.');
    if (parts.size() > 4) return std::nullopt;
    quint16 numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        // Digits only: toUShort would also take signs and blanks.
        const QString& part = parts[i];
        // Five digits at most keep toUInt from overflowing: 99999 still converts and fails the
        // range check below. An empty part, as in "1..2", is refused here.
        if (part.isEmpty() || part.size() > 5 ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const uint value = part.toUInt();
        if (value > 0xFFFF) return std::nullopt;
        numbers[i] = quint16(value);
    }
    return TFileVersion{numbers[0], numbers[1], numbers[2], numbers[3]};
}

TFileVersion TFileVersion::own() {
    // Parsed once, on the first call; text that will not parse gives 0.0.0.0.
    static const TFileVersion version = parse(QStringLiteral(QUORVEL_VERSION)).value_or(TFileVersion{});
    return version;
}

QString TFileVersion::toString() const {
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
}
