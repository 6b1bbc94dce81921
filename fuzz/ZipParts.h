#pragma once
// Named parts zipped with minizip, as an .xlsx holds them: for the worksheet check,
// which wraps its input as parts of a workbook, and for the tests' workbooks.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace quorvel::fuzz {

using ZipPartList = std::vector<std::pair<QString, QByteArray>>;

// The parts deflated in the order given; empty when the archive cannot be made.
QByteArray ZipParts(const ZipPartList& parts);

}  // namespace quorvel::fuzz
