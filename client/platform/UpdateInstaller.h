#pragma once
// Unpacks an update package (a zip archive) into the program's folder. Every file
// is first unpacked beside the folder's own; only when all of them are there does
// each replace its file, which stays as "<name>.old" (an older one deleted first).
// A failure before that replaces nothing, and a failure while replacing puts back
// what was already replaced. The package must have been verified before.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct InstallResult {
    enum class Outcome {
        Installed,
        Damaged,      // no zip archive, a checksum that fails, a part too large
        UnsafePath,   // a part named to land outside the folder, or a link
        WriteFailed,  // the folder would not take the files; nothing of the package is left
    };
    Outcome outcome = Outcome::Damaged;
    QString detail;        // the part or file concerned
    QStringList replaced;  // the files written, relative to the folder
};

InstallResult InstallPackage(const QByteArray& package, const QString& programDir);
