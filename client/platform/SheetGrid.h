#pragma once
// Cells put in by row and column, in any order, kept within a worksheet's limits.
#include "platform/Worksheet.h"

class SheetGrid {
public:
    explicit SheetGrid(const WorksheetLimits& limits) : limits_(limits) {}

    // Rows and columns count from 0; an empty text leaves the cell empty. False,
    // with the refusal kept, when the cell lies past the limits.
    bool Put(qint64 row, qint64 column, const QString& text);
    // A row with no cells, for readers that go line by line.
    bool EndRowAt(qint64 row);

    // The rows read, or the refusal of the cell that went past the limits.
    Worksheet Take();

private:
    bool Refuse(QString why);
    bool GrowTo(qint64 row);

    WorksheetLimits limits_;
    QList<QStringList> rows_;
    qint64 cells_ = 0;
    QString refusal_;
};
