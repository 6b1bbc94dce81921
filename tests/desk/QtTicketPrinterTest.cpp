/*
 * Prints tickets into PDF files in a temporary folder and judges them by the returned error
 * string, where empty means success. The printer asks a callback for each value by name, and the
 * text read back from the PDF shows whether the values reached the page. Failing prints must name
 * their cause and leave no PDF behind.
 */
#include "TicketSamples.h"
#include "platform/QtTicketPrinter.h"

#include <gtest/gtest.h>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace {

TEST(QtTicketPrinter, PrintsTheDefaultLayoutWithAllEightValues) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ticket.pdf");
    QtTicketPrinter printer(pdf);
    QStringList asked;
    const QString error = printer.Print(DefaultTicketLayout, 0, [&](const QString& name) {
        asked << name;
        return SampleTicketValue(name);
    });
    ASSERT_EQ(error, "");

    // Sorting makes the order of asking irrelevant, while a value missing or asked for twice still
    // makes the lists differ.
    asked.sort();
    QStringList eight = SampleTicketValues.keys();
    eight.sort();
    EXPECT_EQ(asked, eight);

    const QString text = PdfText(pdf);
    for (const QString& line : QStringList{"签到凭条", "卡号：C-90817", "姓名：王小明", "场次：第41场", "序号：263",
                                           "积分余额：1875", "近37天签到：19次", "2024年05月01日08时30分"})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << " not in:\n" << text.toStdString();
}

TEST(QtTicketPrinter, ReportsWhatStopsTheTicket) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.fr3");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The layout has a width but no height, and the error is expected to name the missing
    // attribute.
    file.write("<ticket width=\"58\"/>");
    file.close();
    // Positions count from 0, so the number of printers is the first one past the end: with two
    // installed, 0 and 1 exist and 2 is tried.
    const int installed = int(QPrinterInfo::availablePrinterNames().size());

    struct Case {
        QString pdf, layout;
        int printerPosition;
        QString mentions;
    };
    const Case cases[] = {
        {dir.filePath("a.pdf"), dir.filePath("missing.fr3"), 0, "missing.fr3"},
        {dir.filePath("b.pdf"), broken, 0, "height"},
        {"", DefaultTicketLayout, installed, QString::number(installed)},
        {"", DefaultTicketLayout, -1, "-1"},
    };
    for (const auto& c : cases) {
        // Without a PDF path the ticket is meant for an installed printer, so the position
        // matters.
        QtTicketPrinter printer = c.pdf.isEmpty() ? QtTicketPrinter() : QtTicketPrinter(c.pdf);
        const QString error = printer.Print(c.layout, c.printerPosition, SampleTicketValue);
        EXPECT_TRUE(error.contains(c.mentions))
            << c.layout.toStdString() << " at " << c.printerPosition << ": " << error.toStdString();
        if (!c.pdf.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.pdf)) << "printed despite the error";
        }
    }
}

}  // namespace
