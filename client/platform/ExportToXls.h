#pragma once
// Writes records as an Excel binary worksheet (BIFF records), record by record
// without building the file in memory. Texts are written in the Chinese code page,
// which a CODEPAGE record names so that any reader decodes them right.
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryFile>
#include <functional>

#include "data/ClientDataSet.h"

// A worksheet fed a block of records at a time, so an export holds one block, not
// the whole result. The records go into a file of its own beside the one named,
// begun when the first block arrives (its fields make the header row); only a
// finished file takes the name, replacing any of that name, so an export that
// fails part-way leaves an earlier file as it was. A sheet holds 65,536 rows: past
// that the records go on in a next sheet under the same header, and the file
// becomes a workbook of those sheets. Failures come back as what went wrong.
class TXlsWriter {
public:
    // breathe() runs (the window lets its events through) after each block, and within
    // a block every few hundredths of a second: often enough to repaint, rarely enough
    // to cost next to nothing.
    TXlsWriter(const QString& fileName, bool withHeader, std::function<void()> breathe = {});

    QString WriteBlock(TClientDataSet& block);
    // Ends the file and gives it the name; empty on success. A writer that does not
    // finish leaves nothing behind.
    QString Finish();

private:
    QString Open(const QList<TFieldDef>& fields);
    bool BeginSheet();
    void BeginCell(quint16 type, int valueSize);
    void LabelCell(const QString& text);
    void NumberCell(double value);
    void RkCell(qint32 value);
    bool WritePending();
    void Breathe();
    bool Raw(const QByteArray& bytes);
    bool Record(quint16 type, const QByteArray& data);
    QString TakeName();
    QString PrependWorkbookGlobals();
    QString Failure() const;

    QString fileName_;
    bool withHeader_;
    std::function<void()> breathe_;
    QElapsedTimer sinceBreath_;
    QTemporaryFile file_;
    QList<TFieldDef> fields_;
    QList<qint64> sheetStarts_;  // where each sheet's records begin in the file
    QByteArray pending_;         // the cells of the record being written
    int row_ = 0;
    int column_ = 0;
    QList<QPair<QString, QByteArray>> lastLabels_;  // per column: the last text and its bytes
};

// The whole dataset as one worksheet file; empty on success, otherwise what went wrong.
QString ExportToXls(const QString& fileName, bool withHeader, TClientDataSet& dataSet,
                    const std::function<void()>& breathe = {});
