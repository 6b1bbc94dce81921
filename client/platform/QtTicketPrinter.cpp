#include "platform/QtTicketPrinter.h"

#include "platform/TicketLayout.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

void DrawTicket(QPrinter& printer, QPainter& painter, const TicketLayout& layout,
                const std::function<QVariant(const QString&)>& value) {
    const double dotsPerMm = printer.resolution() / 25.4;
    const auto box = [&](double x, double y, double width, double height) {
        return QRectF((layout.marginLeft + x) * dotsPerMm, (layout.marginTop + y) * dotsPerMm, width * dotsPerMm,
                      height * dotsPerMm);
    };
    for (const TicketLine& line : layout.lines)
        painter.fillRect(box(line.x, line.y, line.width, line.thickness), Qt::black);
    for (const TicketText& text : layout.texts) {
        QFont font(text.fontFamily);
        font.setPointSizeF(text.pointSize);
        font.setBold(text.bold);
        painter.setFont(font);
        // The box runs down to the paper's end; long texts wrap within it.
        painter.drawText(box(text.x, text.y, text.width, layout.paperHeight - layout.marginTop - text.y),
                         int(text.alignment | Qt::AlignTop | Qt::TextWordWrap), RenderTicketText(text.text, value));
    }
}

}  // namespace

QtTicketPrinter::QtTicketPrinter(QString pdfFile) : pdfFile_(std::move(pdfFile)) {}

QString QtTicketPrinter::Print(const QString& layoutFile, int printerPosition,
                               const std::function<QVariant(const QString&)>& value) {
    QFile file(layoutFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取小票格式文件 %1：%2").arg(layoutFile, file.errorString());
    TicketLayout layout;
    if (const QString error = ParseTicketLayout(file.readAll(), &layout); !error.isEmpty())
        return QStringLiteral("小票格式文件 %1 有误：%2").arg(layoutFile, error);

    QPrinter printer(QPrinter::HighResolution);
    if (pdfFile_.isEmpty()) {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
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
    printer.setPageSize(QPageSize(QSizeF(layout.paperWidth, layout.paperHeight), QPageSize::Millimeter,
                                  QStringLiteral("Ticket"), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);

    const QString target = pdfFile_.isEmpty() ? printer.printerName() : pdfFile_;
    QPainter painter;
    if (!painter.begin(&printer)) return QStringLiteral("%1 无法开始打印").arg(target);
    DrawTicket(printer, painter, layout, value);
    if (!painter.end()) return QStringLiteral("%1 未能完成打印").arg(target);
    return {};
}
