#pragma once
// Draws a ticket: the one drawing of a layout, for the printer and for the
// designer's preview alike, so what the preview shows is what prints.
#include "platform/TicketLayout.h"

#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;

// Draws the layout on a painter whose device has dotsPerMm dots in a
// millimetre, from the paper's top-left corner, asking value(name) for each
// variable. Gives the box each text took, in the order of layout.texts.
QList<QRectF> PaintTicket(QPainter& painter, double dotsPerMm, const TicketLayout& layout,
                          const std::function<QVariant(const QString&)>& value);

// The ticket on white paper at dotsPerMm, fonts sized for that resolution.
QImage TicketImage(const TicketLayout& layout, double dotsPerMm, const std::function<QVariant(const QString&)>& value,
                   QList<QRectF>* textBoxes = nullptr);
