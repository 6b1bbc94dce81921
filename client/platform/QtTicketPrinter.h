#pragma once
// Prints tickets with Qt's print support: the layout of docs/ticket-layout.md,
// drawn without a print dialog on an installed printer, or into a PDF file.
#include "platform/DeskServices.h"

class QtTicketPrinter : public ITicketPrinter {
public:
    // Prints on the installed printer at the position asked for.
    QtTicketPrinter() = default;
    // Writes every ticket into pdfFile instead; the printer position is then
    // not looked at. Lets a ticket be checked without a printer.
    explicit QtTicketPrinter(QString pdfFile);

    QString Print(const QString& layoutFile, int printerPosition,
                  const std::function<QVariant(const QString&)>& value) override;

private:
    QString pdfFile_;
};
