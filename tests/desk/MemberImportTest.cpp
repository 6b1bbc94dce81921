// The member import of the system parameters window: the same sheet as .xls,
// .xlsx and .csv (UTF-8 and GBK) gives the same members; a sheet that names a
// category or card level that does not exist, or a file that cannot be read,
// imports nothing and says why.
#include "MemberSheets.h"
#include "SyssetDesk.h"

#include "admin/MemberImport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

using MemberSheets::Kind;

const QStringList kCaptions = {QStringLiteral("卡号"),   QStringLiteral("卡面号"), QStringLiteral("类别"),
                               QStringLiteral("等级"),   QStringLiteral("姓名"),   QStringLiteral("手机"),
                               QStringLiteral("性别"),   QStringLiteral("年龄"),   QStringLiteral("负责人"),
                               QStringLiteral("地址"),   QStringLiteral("备注")};

// Rows 2 to 4 are members; row 5 has no card number, so row 6 is never read.
const QList<QStringList> kSheet = {
    kCaptions,
    {"M001", "F001", "1", "1", QStringLiteral("O'Brien 王"), "  13800000001 ", QStringLiteral("男"), "30",
     QStringLiteral("李老师"), QStringLiteral("杭州市\n西湖区"), QStringLiteral("第一行\r\n第二行")},
    {"M002", "F002", "1", "2", QStringLiteral("张三"), "13800000002", QStringLiteral("女"), "25", "",
     QStringLiteral("上海"), ""},
    {"M003", " F003 ", "1", "1", QStringLiteral(" 李四 "), "13800000003", QStringLiteral("男"), "40",
     QStringLiteral(" 王 "), QStringLiteral("北京"), QStringLiteral(" 备注 ")},
    {"  ", "F004", "1", "1", QStringLiteral("无卡号"), "13800000004", QStringLiteral("男"), "20", "", "", ""},
    {"M005", "F005", "1", "1", QStringLiteral("不该导入"), "13800000005", QStringLiteral("男"), "20", "", "", ""},
};

// The members as the import must write them: line breaks gone, blanks trimmed
// except around the card numbers and the name.
const QStringList kImported = {
    QStringLiteral("M001|F001|1|1|O'Brien 王|13800000001|男|30|李老师|杭州市西湖区|第一行第二行"),
    QStringLiteral("M002|F002|1|2|张三|13800000002|女|25||上海|"),
    QStringLiteral("M003| F003 |1|1| 李四 |13800000003|男|40|王|北京|备注"),
};

// Each test drives the real import window. The fixture saves a sheet into its own directory,
// chooses it through the file dialog, and judges the result by the messages recorded and the rows
// left in Employee.
class MemberImport : public SyssetDesk {
protected:
    // M002 in kSheet is on level 2, and the import turns down a whole sheet that names an unknown
    // level. The level therefore has to exist before any good sheet can go in.
    MemberImport() { sql("insert into CardLevel(Id,LevelName,GetPoint,Remark) values(2,'金卡',5,'')"); }

    // Chooses the file in the open dialog, as the operator does, and imports it.
    void import(const QString& path) {
        TfrmSysset& s = window();
        // The handler is registered before btn5 is clicked, since that click opens the dialog it
        // answers. The cast to QDialog is needed because accept() is protected in QFileDialog but
        // public in its base; the call is virtual, so the file dialog's own version still runs.
        whenShown<QFileDialog>([path](QFileDialog& dialog) {
            dialog.selectFile(path);
            static_cast<QDialog&>(dialog).accept();
        });
        s.btn5->click();
        EXPECT_EQ(s.edt1->text(), path);
        // Drops whatever was shown up to here, so that a test can expect exactly one message from
        // the import itself.
        messages.shown.clear();
        s.btn3->click();
    }

    // Each row comes back as one string with its columns joined by "|", the form kImported is
    // written in. Ordering by CardId keeps the comparison independent of the order of insertion.
    QStringList members() {
        return read("select CardId,CardFaceNo,DepId,LevelID,Name,Mobile,Sex,Age,Principal,Address,Remark "
                    "from Employee order by CardId");
    }

    QString sheet(const QString& name, Kind kind, const QList<QStringList>& rows) {
        return MemberSheets::Save(dir.path(), name, kind, rows);
    }

    TfrmSysset* w = nullptr;
};

TEST_F(MemberImport, EachKindOfFileImportsTheRowsUpToTheFirstEmptyCardNumber) {
    for (const Kind kind : {Kind::Xls, Kind::Xlsx, Kind::CsvUtf8, Kind::CsvGbk}) {
        SCOPED_TRACE(MemberSheets::Name(kind));
        // Every kind brings the same card numbers, so the table is emptied first; otherwise
        // members left by the kind before could pass for this one's.
        sql("delete from Employee");
        import(sheet(QString("members-") + MemberSheets::Name(kind), kind, kSheet));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Excel表格人员数据导入完成！"));
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(messages.shown[0].icon, Messages::Icon::Information);
        // Three of the five data rows are expected. Row 5 has two blanks for a card number, which
        // must count as empty, and M005 after it stays out although it is complete.
        EXPECT_EQ(members(), kImported);
    }
}

TEST_F(MemberImport, ARowNamingAMissingCategoryOrLevelIsNamedAndNothingIsImported) {
    struct Case {
        // The row is counted from 1 as in the sheet and in the message, the column from 0. {3, 2,
        // "9"} changes kSheet[2][2], the category of M002, and the message must name row 3.
        int row, column;
        const char* value;
        QString says;
    };
    // The last case puts a category's name where its number belongs, and that is refused like an
    // unknown number.
    const Case cases[] = {
        {3, 2, "9", QStringLiteral("第3行的会员类别编号“9”不存在")},
        {4, 3, "7", QStringLiteral("第4行的会员卡等级编号“7”不存在")},
        {2, 2, "普通会员", QStringLiteral("第2行的会员类别编号“普通会员”不存在")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        QList<QStringList> rows = kSheet;
        rows[c.row - 1][c.column] = QString::fromUtf8(c.value);
        import(sheet("unknown", Kind::Xlsx, rows));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Excel表格人员数据导入失败")))
            << messages.shown[0].text.toStdString();
        EXPECT_TRUE(messages.shown[0].text.contains(c.says)) << messages.shown[0].text.toStdString();
        // With the fault in row 4, the rows of M001 and M002 before it are good. An empty table
        // shows that they were not written ahead of the failure.
        EXPECT_EQ(members(), QStringList());
    }
}

TEST_F(MemberImport, AFileThatCannotBeReadImportsNothingAndSaysWhy) {
    const QByteArray good = MemberSheets::Bytes(Kind::Xls, kSheet);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first two are real workbooks cut short, and the third has the right ending but is no
    // zip. The last holds a good CSV under the ending .txt, so its contents alone do not get it
    // accepted.
    const Case cases[] = {
        {"damaged.xls", good.left(good.size() / 2)},
        {"damaged.xlsx", MemberSheets::Bytes(Kind::Xlsx, kSheet).left(300)},
        {"not-a-workbook.xlsx", "just some text, no zip"},
        {"members.txt", MemberSheets::Bytes(Kind::CsvUtf8, kSheet)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing writes out what QFile still buffers, so the import meets the complete bytes.
        file.close();
        import(path);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Excel表格人员数据导入失败")))
            << messages.shown[0].text.toStdString();
        EXPECT_TRUE(messages.shown[0].text.contains(path)) << messages.shown[0].text.toStdString();
        EXPECT_EQ(members(), QStringList());
    }
}

TEST_F(MemberImport, ImportingBeforeChoosingAFileOnlyAsksForOne) {
    window().btn3->click();
    // Comparing the whole list of texts also proves that no second message, such as a failure
    // report, follows the request.
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("请先点击“打开Excel”选择要导入的Excel表格！")});
    EXPECT_EQ(members(), QStringList());
}

}  // namespace
