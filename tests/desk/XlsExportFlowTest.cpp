// The shared export end to end, from the select to the file, and the file read back
// by a spreadsheet program of its own (LibreOffice, headless) under a locale that
// is not Chinese, so the file itself must say how its texts are encoded.
#include "DeskFixture.h"

#include "app/PagedGrid.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

const GridColumn kColumns[] = {{"姓名", 64}};

// A paged window reduced to its export; the save dialog answers `exportTo`.
class TExportingWindow : public TPagedWindow {
public:
    TExportingWindow() : TPagedWindow(nullptr, kColumns, {}) {}
    QString exportTo;

protected:
    QString ChooseExportFile(const QString&, const QString&) override { return exportTo; }
    QString SelectText() override { return "select Name from Employee"; }
    void FillRow(int row, TClientDataSet& page) override {
        ListGrid->setItem(row, 0, new QTableWidgetItem(page.Fields(0).AsString()));
    }
    QString ReadFailureMessage() const override {
        return QStringLiteral("从服务器读取操作日志失败，请检查应用服务器是否正常，稍后再试！");
    }
};

// One CSV line as fields: commas split, double quotes group and double themselves.
QStringList CsvFields(const QString& line) {
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted && ch == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.last() += line[++i];
        else if (ch == '"')
            quoted = !quoted;
        else if (ch == ',' && !quoted)
            fields << QString();
        else
            fields.last() += ch;
    }
    return fields;
}

class XlsExportFlow : public DeskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startDesk());
        mainWindow.a_Operator->set_f_Rights(QString(31, '1'));
    }

    // The file as LibreOffice reads it: each sheet's lines, split into fields. The
    // conversion writes UTF-8 (code 76) and one CSV file per sheet.
    std::vector<std::vector<QStringList>> readBack(const QString& file) {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty()) {
            ADD_FAILURE() << "soffice is not installed (scripts/install-deps.sh installs libreoffice-calc-nogui)";
            return {};
        }
        const QString out = dir.filePath("csv");
        QDir().mkpath(out);
        QProcess office;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "C.UTF-8");
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("LANGUAGE", "C");
        office.setProcessEnvironment(env);
        office.start(soffice,
                     {"--headless", "--norestore", "-env:UserInstallation=file://" + dir.filePath("office-profile"),
                      "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                      "--outdir", out, file});
        EXPECT_TRUE(office.waitForFinished(240000)) << "LibreOffice did not finish";
        EXPECT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();
        std::vector<std::vector<QStringList>> sheets;
        const QStringList csvs = QDir(out).entryList({"*.csv"}, QDir::Files, QDir::Name);
        for (const QString& name : csvs) {
            QFile csv(QDir(out).filePath(name));
            EXPECT_TRUE(csv.open(QIODevice::ReadOnly));
            std::vector<QStringList> lines;
            for (const QString& line : QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts))
                lines.push_back(CsvFields(line));
            sheets.push_back(std::move(lines));
        }
        return sheets;
    }

    // Members 1..count: Num and the name "会员" + Num.
    void addMembers(int count) {
        sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(count) +
            ") INSERT INTO Employee(CardId,Name,Num,DepId,LevelID,ShopNo) SELECT "
            "printf('C%06d',i),'会员'||i,i,1,1,'00' FROM n");
    }

    // The export of `select` into `name` in the test folder, as the member list runs it.
    void exportInto(const QString& name, const QString& select) {
        window.exportTo = dir.filePath(name);
        window.ExportToFile(11, QStringLiteral("会员信息"), select);
    }

    TExportingWindow window;
};

TEST_F(XlsExportFlow, AnotherProgramReadsEveryHeaderAndValue) {
    sql("insert into Employee(CardId,Name,Num,Point,CreateTime,Remark,DepId,LevelID,ShopNo) values("
        "'C001','张三丰',12,25,'2024-05-01 13:45:10','老会员，常来, \"VIP\"',1,1,'00')");
    sql("insert into Employee(CardId,Name,Num,Point,CreateTime,Remark,DepId,LevelID,ShopNo) values("
        "'C002','李四',-3,7,'2023-12-31 08:05:00',NULL,1,1,'00')");
    exportInto("会员信息.xls",
               QStringLiteral("select CardId as 卡号,Name as 姓名,Num as 签到次数,Point*0.5 as 平均积分,"
                              "CreateTime as 办卡时间,Remark as 备注 from Employee order by Id"));
    ASSERT_TRUE(messages.shown.empty()) << texts().front().toStdString();

    const auto sheets = readBack(window.exportTo);
    ASSERT_EQ(sheets.size(), 1u);
    const std::vector<QStringList> expected = {
        {"卡号", "姓名", "签到次数", "平均积分", "办卡时间", "备注"},
        {"C001", "张三丰", "12", "12.5", "2024-05-01 13:45:10", "老会员，常来, \"VIP\""},
        {"C002", "李四", "-3", "3.5", "2023-12-31 08:05:00", ""},
    };
    EXPECT_EQ(sheets[0], expected);
}

// More rows than a sheet holds: nothing is lost or overwritten, the rest goes on in
// a second sheet under the same header.
TEST_F(XlsExportFlow, RowsPastASheetAreReadFromTheNextSheet) {
    addMembers(65537);
    exportInto("all.xls", QStringLiteral("select Num as 序号,Name as 姓名 from Employee order by Num"));
    ASSERT_TRUE(messages.shown.empty()) << texts().front().toStdString();

    const auto sheets = readBack(window.exportTo);
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_EQ(sheets[0].size(), 65536u);
    EXPECT_EQ(sheets[0].front(), (QStringList{"序号", "姓名"}));
    EXPECT_EQ(sheets[0].back(), (QStringList{"65535", "会员65535"}));
    const std::vector<QStringList> rest = {{"序号", "姓名"}, {"65536", "会员65536"}, {"65537", "会员65537"}};
    EXPECT_EQ(sheets[1], rest);
}

TEST_F(XlsExportFlow, AnEmptyResultStillWritesTheHeader) {
    exportInto("empty.xls", QStringLiteral("select CardId as 卡号,Num as 签到次数 from Employee"));
    ASSERT_TRUE(messages.shown.empty());
    QFile file(window.exportTo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray header = QByteArray::fromHex(
        "0908080000001000000000004200020"
        "0a803");  // BOF, code page 936
    const QByteArray card = QByteArray::fromHex("04020c000000000000000400") + QByteArray("\xbf\xa8\xba\xc5", 4);
    EXPECT_TRUE(bytes.startsWith(header));
    EXPECT_EQ(bytes.mid(header.size(), card.size()), card) << "卡号 in row 0, column 0";
    EXPECT_EQ(bytes.count(QByteArray::fromHex("0402")), 2) << "two header cells and nothing else";
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0a000000")));
}

// The server fails after it has sent some blocks: the rows already written are not
// left behind as if they were the export, and a file of that name from an earlier
// export is kept as it was.
TEST_F(XlsExportFlow, AReadThatBreaksOffLeavesTheFolderAsItWas) {
    addMembers(200);
    const QByteArray earlier = "the export of yesterday";
    QFile kept(dir.filePath("kept.xls"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(earlier);
    kept.close();
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);

    for (const QString name : {"broken.xls", "kept.xls"}) {
        // abs() of the smallest integer overflows: an error in row 120, after two blocks went out
        // (row by row: the argument depends on the row, and the key order needs no sorting first).
        exportInto(
            name,
            QStringLiteral("select Num as 序号,case when Num=120 then abs(Num-120-9223372036854775807-1) else Num end "
                           "as 值 from Employee order by Id"));
        EXPECT_EQ(texts().back(), QStringLiteral("对不起，读取统计报表数据集失败，请稍后再试！"));
        EXPECT_EQ(messages.shown.back().caption, QStringLiteral("提示"));
        EXPECT_EQ(mainWindow.ProgressForm(), nullptr);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "no partial file, nothing left beside";
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
}

}  // namespace
