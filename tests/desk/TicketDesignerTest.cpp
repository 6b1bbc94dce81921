// The ticket designer: what it opens, what it saves, what a failed save keeps,
// and the desk's next ticket printed from what it saved.
#include "DeskFixture.h"
#include "RecordingServices.h"
#include "SyssetDesk.h"
#include "TestFiles.h"
#include "TicketSamples.h"
#include "UnwritableDirectory.h"

#include "admin/TicketDesigner.h"
#include "app/UGlobalvar.h"
#include "desk/CardSign.h"
#include "platform/QtTicketPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Parsed anew on each call, so no test can change what another compares with. A parse error is
// only recorded and the layout is still returned, so the caller's own comparison runs as well.
TicketLayout ShippedLayout() {
    TicketLayout layout;
    EXPECT_EQ(ParseTicketLayout(ReadDefaultTicketLayout(), &layout), "");
    return layout;
}

// The row of the text that reads `text`, as the operator finds it in the list.
int RowOf(const TfrmTicketDesigner& designer, const QString& text) {
    // The list shows the texts first and the lines after them, so an index into texts is also a
    // row of lstItems.
    for (int row = 0; row < designer.Layout().texts.size(); ++row)
        if (designer.Layout().texts[row].text == text) return row;
    ADD_FAILURE() << "no text " << text.toStdString();
    return -1;
}

// Types a new text with a variable into its own row, as the operator does.
void AddTextWithVariable(TfrmTicketDesigner& designer, const QString& before, const QString& variable) {
    // The click has to leave the new text as the current item, because the boxes below edit
    // whatever is selected. setText puts the cursor at the end, so the variable lands after the
    // words: "会员：" and Name give "会员：[Name]".
    designer.btnAddText->click();
    designer.edtText->setText(before);
    designer.cbbVariable->setCurrentIndex(designer.cbbVariable->findData(variable));
    designer.btnInsertVariable->click();
}

TEST(TicketDesigner, AMissingOrBrokenFileOpensTheShippedLayoutAndSaysSo) {
    Messages::Recorder messages;
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.fr3");
    WriteFile(broken, "<ticket width=\"58\"><text x=\"0\" y=\"0\">A</text></ticket>");
    struct Case {
        QString file;
        QStringList noteMentions;
    };
    // One file is absent, the other is there but lacks height. Both notes must give the path and
    // say that the default layout is used; the second must also name the attribute at fault.
    const Case cases[] = {
        {dir.filePath("PrintTicket.fr3"), {dir.filePath("PrintTicket.fr3"), QStringLiteral("默认格式")}},
        {broken, {broken, "height", QStringLiteral("默认格式")}},
    };
    for (const auto& c : cases) {
        TfrmTicketDesigner designer(nullptr, c.file);
        EXPECT_EQ(designer.Layout(), ShippedLayout()) << c.file.toStdString();
        EXPECT_FALSE(designer.Modified());
        for (const QString& part : c.noteMentions)
            EXPECT_TRUE(designer.lblNote->text().contains(part)) << designer.lblNote->text().toStdString();
        EXPECT_FALSE(designer.lblPreview->pixmap().isNull());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("PrintTicket.fr3")));  // nothing written until saved
    EXPECT_EQ(FileBytes(broken), "<ticket width=\"58\"><text x=\"0\" y=\"0\">A</text></ticket>");
    EXPECT_TRUE(messages.shown.empty());
}

TEST(TicketDesigner, WhatIsEditedIsSavedAndReadBackEqual) {
    Messages::Recorder messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("PrintTicket.fr3");
    TfrmTicketDesigner designer(nullptr, file);
    // Kept as an image because QPixmap has no comparison by content, while QImage does.
    const QImage before = designer.lblPreview->pixmap().toImage();
    const qsizetype shippedLines = designer.Layout().lines.size();

    // The boxes write to the selected item, so the row is chosen before any value is set. RowOf
    // must run before the text changes, as it looks for the old title.
    designer.lstItems->setCurrentRow(RowOf(designer, QStringLiteral("签到凭条")));
    designer.edtText->setText(QStringLiteral("他说\"欢迎\" & <光临>"));
    designer.cbbFont->setCurrentText("DejaVu Serif");
    designer.edtFontSize->setValue(11);
    designer.chkBold->setChecked(false);
    designer.cbbAlign->setCurrentIndex(designer.cbbAlign->findData(int(Qt::AlignRight)));
    designer.edtY->setValue(1.5);
    AddTextWithVariable(designer, QStringLiteral("会员："), "Name");
    // Read after the text was added: with n texts now in the layout, rows 0 to n-1 are texts and
    // row n is the first line. A count taken earlier would pick the added text instead.
    designer.lstItems->setCurrentRow(int(designer.Layout().texts.size()));  // the first line
    designer.btnDelete->click();
    // Widening the paper from 58 to 80 mm also has to widen the title, from 58 - 5 - 5 = 48 to 70,
    // because it reached the right margin.
    designer.edtPaperWidth->setValue(80);
    EXPECT_TRUE(designer.Modified());
    EXPECT_NE(designer.lblPreview->pixmap().toImage(), before);

    ASSERT_TRUE(designer.btnSaveClick());
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("小票打印格式保存完成！"));
    EXPECT_FALSE(designer.Modified());

    TicketLayout saved;
    ASSERT_EQ(LoadTicketLayout(file, &saved), "");
    // The file is compared with the designer as a whole and then value by value, since the first
    // check alone would pass if an edit had never reached the layout.
    EXPECT_EQ(saved, designer.Layout());
    EXPECT_EQ(saved.paperWidth, 80);
    const TicketText& title = saved.texts.first();
    EXPECT_EQ(title.text, QStringLiteral("他说\"欢迎\" & <光临>"));
    EXPECT_EQ(title.fontFamily, "DejaVu Serif");
    EXPECT_EQ(title.pointSize, 11);
    EXPECT_FALSE(title.bold);
    EXPECT_EQ(title.alignment, Qt::AlignRight);
    EXPECT_EQ(title.y, 1.5);
    EXPECT_EQ(title.width, 80 - 5 - 5);  // reached the margin, so it follows the paper
    EXPECT_EQ(saved.texts.back().text, QStringLiteral("会员：[Name]"));
    EXPECT_EQ(saved.texts.back().fontFamily, saved.fontFamily);
    EXPECT_EQ(saved.lines.size(), shippedLines - 1);

    TfrmTicketDesigner reopened(nullptr, file);
    EXPECT_EQ(reopened.Layout(), saved);
    EXPECT_FALSE(reopened.lblNote->text().contains(QStringLiteral("默认格式")));

    // Saved, so closing asks nothing and tells the opener.
    const auto shown = messages.shown.size();
    designer.btnClose->click();
    EXPECT_EQ(messages.shown.size(), shown);
    EXPECT_EQ(designer.result(), QDialog::Accepted);
}

TEST(TicketDesigner, ItemsArePickedAndDraggedOnThePreview) {
    Messages::Recorder messages;
    QTemporaryDir dir;
    TfrmTicketDesigner designer(nullptr, dir.filePath("PrintTicket.fr3"));
    designer.show();
    // The pixmap spans the whole paper, margins included, so its width over the paper width gives
    // the scale. at() has no origin of its own and therefore converts both a position and a
    // distance.
    const double dotsPerMm = designer.lblPreview->pixmap().width() / designer.Layout().paperWidth;
    const auto at = [&](double xMm, double yMm) { return QPoint(int(xMm * dotsPerMm), int(yMm * dotsPerMm)); };
    // Held as a reference, so the checks after the drag see the moved title. With a copy they
    // would still read its old place.
    const TicketLayout& layout = designer.Layout();

    // The first line, 8.5 mm below the top margin, across the ticket.
    QTest::mouseClick(designer.lblPreview, Qt::LeftButton, {}, at(20, layout.marginTop + 8.6));
    EXPECT_EQ(designer.lstItems->currentRow(), layout.texts.size());

    // The centred title, moved 2 mm right and 1 mm down: it still reaches the margin.
    const int title = RowOf(designer, QStringLiteral("签到凭条"));
    // The title starts at 0, 0 inside the margins and is 48 mm wide, so the middle of the paper,
    // 29 mm from its edge, falls inside it.
    const QPoint grab = at(layout.paperWidth / 2, layout.marginTop + 2);
    QTest::mousePress(designer.lblPreview, Qt::LeftButton, {}, grab);
    QTest::mouseMove(designer.lblPreview, grab + at(2, 1));
    QTest::mouseRelease(designer.lblPreview, Qt::LeftButton, {}, grab + at(2, 1));
    EXPECT_EQ(designer.lstItems->currentRow(), title);
    EXPECT_EQ(layout.texts[title].x, 2);
    EXPECT_EQ(layout.texts[title].y, 1);
    // Moving right shortens the text instead of pushing it past the margin: 48 - 2 = 46, and x +
    // width stays 48.
    EXPECT_EQ(layout.texts[title].width, layout.printableWidth() - 2);
    EXPECT_EQ(designer.edtX->value(), 2);
    EXPECT_TRUE(designer.Modified());

    messages.answers.push_back(Messages::Answer::Ok);  // leave without saving
    designer.btnClose->click();
    EXPECT_FALSE(designer.isVisible());
    // Nothing was saved, so the opener is told Rejected, in contrast to the Accepted after a save.
    EXPECT_EQ(designer.result(), QDialog::Rejected);
}

TEST(TicketDesigner, AFailedSaveKeepsTheOldFileAndTheEdits) {
    Messages::Recorder messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("PrintTicket.fr3");
    WriteFile(file, ReadDefaultTicketLayout());
    TfrmTicketDesigner designer(nullptr, file);
    designer.show();
    designer.lstItems->setCurrentRow(RowOf(designer, QStringLiteral("签到凭条")));
    designer.edtText->setText(QStringLiteral("改过的标题"));
    {
        // The block limits the lock to this one save; the last save of the test relies on the
        // folder taking files again once it ends.
        UnwritableDirectory locked(dir.path());
        // Some accounts, root among them, write regardless of permissions. Stopping here keeps
        // such a machine from reporting a designer failure instead.
        ASSERT_TRUE(locked.refusesWrites()) << "this machine cannot make a directory unwritable";
        EXPECT_FALSE(designer.btnSaveClick());
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("错误信息"));
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("原有的格式文件未改动")));
    EXPECT_TRUE(messages.shown[0].text.contains(file)) << messages.shown[0].text.toStdString();
    EXPECT_EQ(FileBytes(file), ReadDefaultTicketLayout());
    EXPECT_TRUE(designer.Modified());

    // Closing now asks first; declining keeps the dialog and the edits.
    messages.answers.push_back(Messages::Answer::Cancel);
    designer.btnClose->click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].buttons, Messages::Buttons::OkCancel);
    EXPECT_TRUE(designer.isVisible());
    EXPECT_EQ(designer.Layout().texts.first().text, QStringLiteral("改过的标题"));

    // Once the folder takes files again, the same edits save.
    EXPECT_TRUE(designer.btnSaveClick());
    TicketLayout saved;
    ASSERT_EQ(LoadTicketLayout(file, &saved), "");
    EXPECT_EQ(saved.texts.first().text, QStringLiteral("改过的标题"));
}

class DesignedTicket : public SyssetDesk {};

TEST_F(DesignedTicket, TheDesksNextTicketPrintsWhatTheDesignerSaved) {
    sql("insert into Employee(CardId,Mobile,CardFaceNo,Name,Sex,Birthday,DepId,LevelID,ShopNo,CreateTime) "
        "values('C001','13800000001','F001','张三','男','1990-05-10',1,1,'00','2020-01-01')");
    bool saved = false;
    // Registered before the click that opens the dialog: the edits, the save and accept() must all
    // have run by the time the click returns, since saved is checked right after it. An ASSERT
    // inside the lambda would leave only the lambda, so the result is carried out in saved.
    whenShown<TfrmTicketDesigner>([&](TfrmTicketDesigner& designer) {
        designer.lstItems->setCurrentRow(RowOf(designer, QStringLiteral("签到凭条")));
        designer.edtText->setText(QStringLiteral("欢迎光临旗舰店"));
        AddTextWithVariable(designer, QStringLiteral("会员卡主："), "Name");
        designer.lstItems->setCurrentRow(RowOf(designer, QStringLiteral("感谢您的光临")));
        designer.btnDelete->click();
        saved = designer.btnSaveClick();
        designer.accept();
    });
    window().btn6->click();  // where the operator opens it: "小票打印格式设置"
    ASSERT_TRUE(saved);

    QTemporaryDir out;
    const QString pdf = out.filePath("ticket.pdf");
    RecordingServices services;
    QtTicketPrinter printer(pdf);
    CurrentDeskServices().ticket = &printer;
    UGlobalvar::PrintTicket = true;
    UGlobalvar::PlaySound = false;
    mainWindow.OpenMemu(QStringLiteral("开始签到"), "TfrmCardSign", 0, 15);
    auto* desk = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmCardSign*>();
    ASSERT_NE(desk, nullptr);
    mainWindow.show();
    QTest::keyClicks(desk->edtCardNo, "C001");
    QTest::keyClick(desk->edtCardNo, Qt::Key_Return);
    // The ticket is expected from a successful sign-in, so a refused card stops the test here
    // rather than as missing words in the PDF.
    ASSERT_EQ(desk->lblStation->text(), QStringLiteral("签到成功！"));

    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("欢迎光临旗舰店"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("会员卡主：张三"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("卡号：C001"))) << printed.toStdString();
    // These absences mean something only together with the matches above, which show that the PDF
    // text was read at all.
    EXPECT_FALSE(printed.contains(QStringLiteral("签到凭条"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("感谢您的光临"))) << printed.toStdString();
}

}  // namespace
