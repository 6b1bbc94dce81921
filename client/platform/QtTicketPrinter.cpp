/*
 * Reads the layout file anew for each ticket, sets up a printer or PDF file with the layout's
 * paper size and has PaintTicket draw on it. Each step that fails ends the job with a message; an
 * empty string means the ticket went out.
 */
#include "platform/QtTicketPrinter.h"

#include "platform/TicketPainter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

QtTicketPrinter::QtTicketPrinter(QString pdfFile) : pdfFile_(std::move(pdfFile)) {}

QString QtTicketPrinter::Print(const QString& layoutFile, int printerPosition,
                               const std::function<QVariant(const QString&)>& value) {
    TicketLayout layout;
    if (const QString error = LoadTicketLayout(layoutFile, &layout); !error.isEmpty()) return error;

    QPrinter printer(QPrinter::HighResolution);
    if (pdfFile_.isEmpty()) {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        // Positions count from 0, so with two printers installed 2 is already refused.
        if (printerPosition < 0 || printerPosition >= printers.size())
            return QStringLiteral("小票打印机序号 %1 不在已安装的 %2 台打印机之内")
                .arg(printerPosition)
                .arg(printers.size());
        printer.setPrinterName(printers.at(printerPosition));
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile_);
    }
    printer.setDocName(QStringLiteral("签到凭条"));
    printer.setFullPage(true);  // the layout places everything itself, margins included
    // ExactMatch keeps Qt from swapping the ticket's size for a standard paper close to it.
    printer.setPageSize(QPageSize(QSizeF(layout.paperWidth, layout.paperHeight), QPageSize::Millimeter,
                                  QStringLiteral("Ticket"), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);

    const QString target = pdfFile_.isEmpty() ? printer.printerName() : pdfFile_;
    QPainter painter;
    if (!painter.begin(&printer)) return QStringLiteral("%1 无法开始打印").arg(target);
    // The scale is dots per millimetre: 254 dpi would give 10.
    PaintTicket(painter, printer.resolution() / 25.4, layout, value);
    // Ending the painter completes the job, so a failure may show only here.
    if (!painter.end()) return QStringLiteral("%1 未能完成打印").arg(target);
    return {};
}
