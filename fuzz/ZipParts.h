#pragma once
// Named parts zipped with minizip, as an .xlsx holds them: for the worksheet check,
// which wraps its input as parts of a workbook, for the tests' workbooks, and for
// the tests' update packages, whose files carry Unix modes.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace quorvel::fuzz {

using ZipPartList = std::vector<std::pair<QString, QByteArray>>;

// The parts deflated in the order given; empty when the archive cannot be made.
QByteArray ZipParts(const ZipPartList& parts);

struct UnixFile {
    QString name;
    QByteArray bytes;
    quint32 mode;  // type and permissions, as stat gives them (0100755: an executable file)
};

// The files deflated in the order given, marked as packed on Unix with their modes.
QByteArray ZipUnixFiles(const std::vector<UnixFile>& files);

}  // namespace quorvel::fuzz
