#pragma once
// The ticket layout kept in "PrintTicket.fr3": paper, margins, positioned
// texts holding [Variable]s and horizontal lines, read by the printer and
// written back by the designer. The format is described in
// docs/ticket-layout.md. Lengths are millimetres, font sizes points.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// The layout's file name in the program's folder, where the desk prints from.
inline const QString kTicketLayoutFile = QStringLiteral("PrintTicket.fr3");

struct TicketText {
    double x = 0;      // from the left margin
    double y = 0;      // from the top margin
    double width = 0;  // of the box the text is aligned in
    QString fontFamily;
    double pointSize = 9;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString text;  // as written, variables still in brackets

    bool operator==(const TicketText&) const = default;
};

struct TicketLine {
    double x = 0;
    double y = 0;
    double width = 0;
    double thickness = 0.3;

    bool operator==(const TicketLine&) const = default;
};

struct TicketLayout {
    double paperWidth = 0;
    double paperHeight = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    QString fontFamily;  // of every text that names none
    QList<TicketText> texts;
    QList<TicketLine> lines;

    double printableWidth() const { return paperWidth - marginLeft - marginRight; }
    bool operator==(const TicketLayout&) const = default;
};

// Reads a layout; empty on success, otherwise what is wrong and where.
QString ParseTicketLayout(const QByteArray& xml, TicketLayout* layout);

// The layout as the file holds it. Attributes equal to what the reader assumes
// when they are missing are left out, so a text reaching the right margin keeps
// reaching it when the paper changes. Characters XML cannot hold (control
// characters but tab and line feed) are dropped.
QByteArray WriteTicketLayout(const TicketLayout& layout);

// Reads and parses a layout file; empty on success, otherwise what is wrong
// with which file.
QString LoadTicketLayout(const QString& fileName, TicketLayout* layout);

// Writes the file beside the old one and renames it over it, so a failed save
// leaves the old layout whole; a layout that would not read back (no room
// between the margins) is not written. Empty on success, otherwise why not.
QString SaveTicketLayout(const QString& fileName, const TicketLayout& layout);

// Another paper width or side margins: texts and lines that reached the old
// right margin reach the new one; the rest keep their place and width.
void SetTicketPaper(TicketLayout* layout, double paperWidth, double marginLeft, double marginRight);

// Replaces every [Name] in text with value(Name); a name the callback does not
// know (an invalid QVariant) leaves nothing behind.
QString RenderTicketText(const QString& text, const std::function<QVariant(const QString&)>& value);
