#pragma once
// The shipped ticket layout, one member's ticket values, each distinct enough
// to be found again on the printed ticket, and the text of a printed ticket.
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QVariant>

inline const QString DefaultTicketLayout = QStringLiteral(DESK_ASSETS_DIR "/PrintTicket.fr3");

inline const QMap<QString, QVariant> SampleTicketValues = {
    {"EmpNo", "C-90817"}, {"Name", "王小明"}, {"SignTime", "2024年05月01日08时30分"},
    {"MeetingId", 41},    {"Number", 263},    {"Point", 1875},
    {"Num", 19},          {"Days", "37"},
};

// Answers as the sign-in window does: exact names only, nothing for the rest.
inline QVariant SampleTicketValue(const QString& name) { return SampleTicketValues.value(name); }

inline QByteArray ReadDefaultTicketLayout() {
    QFile file(DefaultTicketLayout);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a PDF as pdftotext reads it, or why it could not.
inline QString PdfText(const QString& pdfFile) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-enc", "UTF-8", pdfFile, "-"});
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return "pdftotext failed: " + pdftotext.errorString() + QString::fromUtf8(pdftotext.readAllStandardError());
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
