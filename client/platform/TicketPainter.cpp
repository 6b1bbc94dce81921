/*
 * Scales a layout's millimetres to device dots and draws it, lines first and texts over them.
 * TicketImage prepares a white image of the paper's size and hands it to PaintTicket, which draws
 * on whatever painter it is given and returns the boxes the texts took.
 */
#include "platform/TicketPainter.h"

#include <QPainter>
#include <cmath>

QList<QRectF> PaintTicket(QPainter& painter, double dotsPerMm, const TicketLayout& layout,
                          const std::function<QVariant(const QString&)>& value) {
    // Layout positions count from the margins, so these are added before scaling: at 8 dots per
    // mm, a left margin of 5 and x of 10 give dot 120.
    const auto box = [&](double x, double y, double width, double height) {
        return QRectF((layout.marginLeft + x) * dotsPerMm, (layout.marginTop + y) * dotsPerMm, width * dotsPerMm,
                      height * dotsPerMm);
    };
    for (const TicketLine& line : layout.lines)
        painter.fillRect(box(line.x, line.y, line.width, line.thickness), Qt::black);
    QList<QRectF> taken;
    for (const TicketText& text : layout.texts) {
        QFont font(text.fontFamily);
        font.setPointSizeF(text.pointSize);
        font.setBold(text.bold);
        painter.setFont(font);
        // The box runs down to the paper's end; long texts wrap within it.
        QRectF drawn;
        painter.drawText(box(text.x, text.y, text.width, layout.paperHeight - layout.marginTop - text.y),
                         int(text.alignment | Qt::AlignTop | Qt::TextWordWrap), RenderTicketText(text.text, value),
                         &drawn);
        taken << drawn;
    }
    return taken;
}

QImage TicketImage(const TicketLayout& layout, double dotsPerMm, const std::function<QVariant(const QString&)>& value,
                   QList<QRectF>* textBoxes) {
    // At least one dot each way, since a painter cannot open on an empty image. An 80 mm paper at
    // 8 dots per mm is 640 dots wide.
    QImage image(std::max(1, int(std::lround(layout.paperWidth * dotsPerMm))),
                 std::max(1, int(std::lround(layout.paperHeight * dotsPerMm))), QImage::Format_RGB32);
    // Point sizes become dots through the image's resolution, as on the printer.
    image.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    // A new QImage holds undefined pixels until filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QList<QRectF> boxes = PaintTicket(painter, dotsPerMm, layout, value);
    if (textBoxes) *textBoxes = boxes;
    return image;
}
