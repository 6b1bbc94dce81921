#pragma once
// The ticket layout read from "PrintTicket.fr3": paper, margins, positioned
// texts holding [Variable]s and horizontal lines. The format is described in
// docs/ticket-layout.md. Lengths are millimetres, font sizes points.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

struct TicketText {
    double x = 0;      // from the left margin
    double y = 0;      // from the top margin
    double width = 0;  // of the box the text is aligned in
    QString fontFamily;
    double pointSize = 9;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString text;  // as written, variables still in brackets
};

struct TicketLine {
    double x = 0;
    double y = 0;
    double width = 0;
    double thickness = 0.3;
};

struct TicketLayout {
    double paperWidth = 0;
    double paperHeight = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    QList<TicketText> texts;
    QList<TicketLine> lines;
};

// Reads a layout; empty on success, otherwise what is wrong and where.
QString ParseTicketLayout(const QByteArray& xml, TicketLayout* layout);

// Replaces every [Name] in text with value(Name); a name the callback does not
// know (an invalid QVariant) leaves nothing behind.
QString RenderTicketText(const QString& text, const std::function<QVariant(const QString&)>& value);
