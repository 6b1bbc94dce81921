#pragma once
// What a worksheet reader answers: the rows of a workbook's first worksheet as the
// texts a user sees in its cells, or why there are none.
#include <QList>
#include <QString>
#include <QStringList>

// A damaged or hostile file must not take the desk's memory: everything a reader
// keeps is bounded by these, and a file past one is refused saying so.
struct WorksheetLimits {
    int rows = 100'000;                   // the last row a cell may lie in
    qint64 cells = 2'000'000;             // cells of all rows, empty ones before a row's last included
    qint64 partBytes = 64 * 1024 * 1024;  // a file read whole, or one part of an .xlsx unpacked
};

enum class WorksheetFault { None, CannotOpen, NotAWorkbook, Damaged, NoWorksheet, TooLarge };

struct Worksheet {
    QList<QStringList> rows;  // a row's cells up to its last non-empty one
    WorksheetFault fault = WorksheetFault::None;
    QString error;  // for the operator; empty when the sheet was read

    bool ok() const { return fault == WorksheetFault::None; }
    static Worksheet Failed(WorksheetFault fault, QString error) { return {{}, fault, std::move(error)}; }
    // A file larger than the limits let a reader take in.
    static Worksheet FileTooLarge(const WorksheetLimits& limits) {
        return Failed(WorksheetFault::TooLarge, QStringLiteral("文件超过 %1 MB").arg(limits.partBytes / (1024 * 1024)));
    }
};
