// The ticket printer box of the system parameters window lists the printers CUPS
// has, in its order, and a save keeps the position chosen. A program of its own:
// libcups settles on its scheduler at first use, so CUPS_SERVER must point at the
// test's scheduler before anything in the process asks for printers.
#include "DeskFixture.h"
#include "PrivateCups.h"

#include "admin/Sysset.h"
#include "app/UGlobalvar.h"

#include <QComboBox>
#include <QPrinterInfo>

namespace {

class PrinterList : public DeskTest {};

TEST_F(PrinterList, TheInstalledPrintersAreListedAndTheChosenPositionIsSaved) {
    PrivateCups cups;
    ASSERT_EQ(cups.Start().toStdString(), "");
    for (const QString& name : {"Front-Desk-PDF", "Ticket-PDF"}) ASSERT_EQ(cups.AddPdfPrinter(name).toStdString(), "");
    qputenv("CUPS_SERVER", QFile::encodeName(cups.socketPath()));

    ProfileFile(dir.filePath("tovra.ini")).writeInteger("Print", "ticketprinter", 1);
    ASSERT_TRUE(startDesk());
    mainWindow.OpenMemu(QStringLiteral("系统参数设置"), "TfrmSysSet", 0, 26);
    auto* w = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmSysset*>();
    ASSERT_NE(w, nullptr);
    mainWindow.show();
    QApplication::processEvents();

    QStringList listed;
    for (int i = 0; i < w->cbbPrinter->count(); ++i) listed << w->cbbPrinter->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Front-Desk-PDF", "Ticket-PDF"}));
    EXPECT_EQ(listed, QPrinterInfo::availablePrinterNames());  // the ticket is printed from this list
    EXPECT_EQ(w->cbbPrinter->currentText(), "Ticket-PDF");

    w->cbbPrinter->setCurrentIndex(0);
    w->btn2Click();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("参数设置保存完成！")});
    EXPECT_EQ(UGlobalvar::ticketprinter, 0);
    EXPECT_EQ(ProfileFile(dir.filePath("tovra.ini")).readInteger("Print", "ticketprinter", -1), 0);
}

}  // namespace
