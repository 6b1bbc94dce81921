#include "platform/SheetGrid.h"

bool SheetGrid::Refuse(QString why) {
    if (refusal_.isEmpty()) refusal_ = std::move(why);
    return false;
}

bool SheetGrid::GrowTo(qint64 row) {
    if (!refusal_.isEmpty()) return false;
    if (row < 0 || row >= limits_.rows)
        return Refuse(QStringLiteral("工作表超过 %1 行，请分成几个文件").arg(limits_.rows));
    while (rows_.size() <= row) rows_.append(QStringList());
    return true;
}

bool SheetGrid::EndRowAt(qint64 row) { return GrowTo(row); }

bool SheetGrid::Put(qint64 row, qint64 column, const QString& text) {
    if (text.isEmpty()) return refusal_.isEmpty();
    if (!GrowTo(row)) return false;
    QStringList& cells = rows_[row];
    // Empty cells before this one count too, so a far-off column cannot make a row huge.
    const qint64 added = column < 0 ? limits_.cells + 1 : column + 1 - cells.size();
    if (added > 0 && cells_ + added > limits_.cells)
        return Refuse(QStringLiteral("工作表超过 %1 个单元格，请分成几个文件").arg(limits_.cells));
    if (added > 0) {
        cells_ += added;
        while (cells.size() <= column) cells.append(QString());
    }
    cells[column] = text;
    return true;
}

Worksheet SheetGrid::Take() {
    if (!refusal_.isEmpty()) return Worksheet::Failed(WorksheetFault::TooLarge, refusal_);
    // Trailing rows with nothing in them are no part of the sheet.
    while (!rows_.isEmpty() && rows_.back().isEmpty()) rows_.removeLast();
    return {std::move(rows_), WorksheetFault::None, {}};
}
