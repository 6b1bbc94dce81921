#pragma once
// A program's version: four 16-bit numbers, compared from Major to Build.
#include <QString>

#include <compare>
#include <optional>

struct TFileVersion {
    quint16 Major = 0;
    quint16 Minor = 0;
    quint16 Release = 0;
    quint16 Build = 0;

    // "1.2" reads as 1.2.0.0: missing numbers count as 0. Nothing for text that is
    // no dotted version of at most four numbers that each fit in 16 bits.
    static std::optional<TFileVersion> parse(const QString& text);
    // This desk's own version, built into the program.
    static TFileVersion own();

    // "%d.%d.%d.%d"
    QString toString() const;

    auto operator<=>(const TFileVersion&) const = default;
};
