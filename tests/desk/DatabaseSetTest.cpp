// The data window at a signed-on desk: emptying the recorded data keeps operators
// and settings, a backup restored gives its rows back, and a refused path or a
// cancelled question changes nothing.
#include "DeskFixture.h"

#include "admin/DatabaseSet.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace {

// Clicks the data window's buttons against a running server and judges each outcome by table row
// counts read over the fixture's own admin connection, not by what the window reports. Seed rows
// go in first, then the desk signs on and the window is shown, so each test starts with data to
// lose. A question is answered from messages.answers during the click, and a modal dialog by a
// watch, so both have to be in place before the button is pressed.
class DatabaseSet : public DeskTest {
protected:
    // Puts a row into each table that recorded() counts, so a count of 0 after emptying means rows
    // were really removed. The AddPoint and OperatorClass rows do the opposite job: they must
    // survive.
    void SetUp() override {
        sql("insert into Department(DepId,DepName) values('D1','成人班')");
        sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('C001','张三',1,1,'00')");
        sql("insert into SignLog(CardId,number,MeetingId,shopno) values('C001',1,0,'00')");
        sql("insert into ExchangLog(CardId,Gift,Point,shopno) values('C001','水杯',10,'00')");
        sql("insert into SmsLog(Mobile,Content,Num) values('13800000001','hi',1)");
        sql("insert into syslog(masteraccount,type,detail,shopno) values('zq001',1,'撤销签到','00')");
        sql("insert into Meeting(Title) values('上午场')");
        sql("insert into AddPoint(cardid,point,isadd,shopno) values('C001',5,1,'00')");
        sql("insert into OperatorClass(DepartId,DepartName) values('01','东门店')");
        // A fatal failure here, or in one of the inserts above, makes the test framework skip the
        // test body, so no test runs with w still null.
        ASSERT_TRUE(startDesk());
        w = std::make_unique<TfrmDatabaseSet>(&mainWindow);
        w->show();
        // Drops whatever the start-up showed, so texts() begins with this window's first message.
        messages.shown.clear();
    }

    // The row count of each table, as "table=count".
    QStringList counts(std::initializer_list<const char*> tables) {
        QStringList all;
        // A failed read adds a test failure and yields an entry such as "Employee=", which matches
        // no expected count.
        for (const char* table : tables)
            all << QString("%1=%2").arg(table, read(std::string("select count(*) from ") + table).value(0));
        return all;
    }
    QStringList recorded() {
        return counts({"Department", "Employee", "ExchangLog", "SignLog", "SmsLog", "syslog", "Meeting"});
    }
    QStringList kept() { return counts({"Operator", "Role", "OperatorClass", "CardLevel", "AddPoint", "domain"}); }

    // The main window is also the Qt parent. This member is destroyed before the base fixture's
    // mainWindow and then leaves its parent's child list, so the window is deleted once.
    std::unique_ptr<TfrmDatabaseSet> w;
};

TEST_F(DatabaseSet, EmptyingClearsTheRecordedDataAndOperatorsStillSignOn) {
    const QStringList keptBefore = kept();
    messages.answers.push_back(Messages::Answer::Ok);
    w->btn2->click();
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("确定清空系统全部数据吗？删除不可恢复！"),
                                             QStringLiteral("清除系统全部数据成功！")}));
    EXPECT_EQ(recorded(), (QStringList{"Department=0", "Employee=0", "ExchangLog=0", "SignLog=0", "SmsLog=0",
                                       "syslog=0", "Meeting=0"}));
    EXPECT_EQ(kept(), keptBefore);

    // The first operator signs on again at a fresh start of the desk.
    w.reset();
    TfrmMain again(dir.path());
    PointDeskAt(again, server, dir.path());
    // The watch must be registered first, because FormCreate shows the sign-on dialog and returns
    // only after it is answered.
    signOnWith("test-pass");
    EXPECT_TRUE(again.FormCreate());
}

TEST_F(DatabaseSet, CancelledQuestionsAndEmptyPathsChangeNothing) {
    const QStringList before = recorded() + kept();
    messages.answers.push_back(Messages::Answer::Cancel);
    w->btn2->click();
    w->btn1->click();  // no backup path
    w->btn3->click();  // no restore path
    // With a file name present the click gets past the empty-path notice and reaches the question,
    // which the next answer cancels.
    w->edt2->setText("  zq2026_06_15_10_00_00.bak ");
    messages.answers.push_back(Messages::Answer::Cancel);
    w->btn3->click();
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("确定清空系统全部数据吗？删除不可恢复！"),
                                             QStringLiteral("备份路径不能为空，点击浏览，请先选择备份路径！"),
                                             QStringLiteral("恢复文件不能为空，点击浏览，请先选择备份文件！"),
                                             QStringLiteral("您确定还原数据库吗？原有数据将被覆盖！")}));
    EXPECT_EQ(recorded() + kept(), before);
    const auto backups = server.dataDir() / "backup";
    EXPECT_TRUE(!std::filesystem::exists(backups) || std::filesystem::is_empty(backups));
}

TEST_F(DatabaseSet, ABackupRestoredGivesItsRowsBack) {
    // The save dialog proposes the name from the desk's clock; the server keeps the file.
    QString proposed;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        proposed = dialog.selectedFiles().value(0);
        // QFileDialog::accept is protected, while QDialog::accept is public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog&>(dialog).accept();
    });
    w->btn6->click();
    EXPECT_TRUE(proposed.endsWith("/zq2026_06_15_10_00_00.bak")) << proposed.toStdString();
    EXPECT_EQ(w->edt1->text(), proposed);
    w->btn1->click();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("系统数据备份成功！")});
    EXPECT_TRUE(std::filesystem::is_regular_file(server.dataDir() / "backup" / "zq2026_06_15_10_00_00.bak"));

    const QStringList backedUp = recorded() + kept();
    // One row more and one table emptied: the restore has to remove C002 as well as bring the
    // SignLog row back.
    sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('C002','李四',1,1,'00')");
    sql("delete from SignLog");
    messages.shown.clear();
    w->edt2->setText(proposed);
    messages.answers.push_back(Messages::Answer::Ok);
    w->btn3->click();
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("您确定还原数据库吗？原有数据将被覆盖！"),
                                             QStringLiteral("数据库还原成功！")}));
    EXPECT_EQ(recorded() + kept(), backedUp);
    // Counts alone would also match if the wrong member had survived.
    EXPECT_EQ(read("select CardId from Employee"), QStringList{"C001"});

    // A file the server does not have is a failed restore, said as such.
    messages.shown.clear();
    w->edt2->setText("no-such-backup.bak");
    messages.answers.push_back(Messages::Answer::Ok);
    w->btn3->click();
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，数据库还原失败！"));
    EXPECT_EQ(recorded() + kept(), backedUp);
}

TEST_F(DatabaseSet, TheProposedNameIsTheTimeWithUnderscores) {
    // Month and day are padded to two digits and the hour runs to 24, so 1 May at 13:45:10 gives
    // 05_01_13_45_10.
    EXPECT_EQ(TfrmDatabaseSet::ProposedBackupName(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10))),
              "zq2024_05_01_13_45_10.bak");
}

TEST_F(DatabaseSet, TheMenuOpensItModallyForTheRightAtPositionFive) {
    w.reset();
    bool modal = false;
    whenShown<TfrmDatabaseSet>([&](TfrmDatabaseSet& opened) {
        modal = opened.isModal();
        opened.reject();
    });
    mainWindow.findChild<QAction*>("actdatabaseset")->trigger();
    EXPECT_TRUE(modal);

    messages.shown.clear();
    // The two literals join to "11110" and 26 ones follow: 31 characters with only the fifth,
    // counted from one, set to 0.
    mainWindow.a_Operator->set_f_Rights("1111" "0" + QString(26, '1'));
    mainWindow.findChild<QAction*>("actdatabaseset")->trigger();  // no window may open
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！")});
}

}  // namespace
