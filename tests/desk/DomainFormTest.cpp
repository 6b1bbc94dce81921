// The organisation dialog against the real server: what it shows, masked where
// secret; a save read back from the database and taken into the main window's
// record; refusals that write nothing.
#include "DeskFixture.h"

#include "admin/DomainForm.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Messages::Icon;

// Caption of the messages that refuse an entered value. A write the database fails comes under
// kError and the error icon instead, so the tests can tell the two apart.
const QString kNotice = QStringLiteral("操作提示");
const QString kError = QStringLiteral("错误信息");
const QString kScoreRefused = QStringLiteral("比对分数必须是整数，请重新输入！");
const QString kModeRefused = QStringLiteral("运行模式必须是列表中的一项，请重新选择！");

// The dialog's values in the order of the columns below.
const char* const kColumns =
    "DomainCode,DomainName,Address,Telephone,Contact,ManageMode,appid,AppSecret,youtuSecretKey,YoutuQQ,score";

// The fixture lets each test compare three copies of one record: the widgets, the database row
// through stored() and the main window's copy through held(). The last two give the same columns
// in the same order, joined by '|', so one expected string serves both.
class DomainForm : public DeskTest {
protected:
    DomainForm() {
        // Runs before any test starts the desk, so the desk signs on with these values in place.
        // SmsNo, SmsPassword and AreaCode are not in the dialog; they are set so that a save
        // overwriting them would show.
        sql("update domain set DomainCode='0001',DomainName='Velmora会员俱乐部',Address='湖滨路1号',"
            "Telephone='0571-1234',Contact='王经理',ManageMode='1',appid='app-7',AppSecret='sid-7',"
            "youtuSecretKey='key-7',YoutuQQ='10001',score=80,SmsNo='sms-1',SmsPassword='smspw',AreaCode='330100'");
    }

    // The dialog shown over a desk signed on as the first operator, once it has read what it shows.
    TDomainForm& open() {
        EXPECT_TRUE(startDesk());
        return reopen();
    }
    TDomainForm& reopen() {
        // The new dialog is built before the old one is destroyed, and a reference returned by an
        // earlier call is dangling afterwards.
        form = std::make_unique<TDomainForm>();
        form->show();
        // show() returns before queued events are handled. Without this pass a test could look at
        // the fields before the dialog has filled them.
        QCoreApplication::processEvents();
        return *form;
    }

    // Rows are joined by line breaks, so a second row in the table would also make a comparison
    // fail.
    QString stored() { return read(std::string("select ") + kColumns + " from domain").join('\n'); }
    // The main window's record, in the same order.
    QString held() const {
        const TDomain& d = *mainWindow.a_Domain;
        return QStringList{d.f_DomainCode(),
                           d.f_DomainName(),
                           d.f_Address(),
                           d.f_Telephone(),
                           d.f_Contact(),
                           d.f_ManageMode(),
                           d.f_appid(),
                           d.f_AppSecret(),
                           d.f_youtuSecretKey(),
                           d.f_YoutuQQ(),
                           QString::number(d.f_score())}
            .join('|');
    }

    // Takes ten texts in the order of kColumns without ManageMode, which is a combo box and is set
    // separately. A shorter list would be read past its end.
    static void enter(TDomainForm& w, const QStringList& texts) {
        QLineEdit* edits[] = {w.edtDomainCode, w.edtDomainName, w.edtAddress,   w.edtTelephone, w.edtContact,
                              w.edtAppId,      w.edtAppSecret,  w.edtSecretKey, w.edtYoutuQQ,   w.edtScore};
        for (int i = 0; i < 10; ++i) edits[i]->setText(texts[i]);
    }

    std::unique_ptr<TDomainForm> form;
};

TEST_F(DomainForm, ShowsTheRecordWithTheSecretKeyMasked) {
    TDomainForm& w = open();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("单位信息设置"));
    EXPECT_EQ((QStringList{w.edtDomainCode->text(), w.edtDomainName->text(), w.edtAddress->text(),
                           w.edtTelephone->text(), w.edtContact->text(), w.edtAppId->text(), w.edtAppSecret->text(),
                           w.edtSecretKey->text(), w.edtYoutuQQ->text(), w.edtScore->text()}),
              (QStringList{"0001", QStringLiteral("Velmora会员俱乐部"), QStringLiteral("湖滨路1号"), "0571-1234",
                           QStringLiteral("王经理"), "app-7", "sid-7", "key-7", "10001", "80"}));
    // Masking changes only what is painted: text() above still returns the real "key-7".
    EXPECT_EQ(w.edtSecretKey->echoMode(), QLineEdit::Password);
    // The stored mode is used as a position in the list: '1' selects the second item. With a valid
    // mode the box stays hidden, as checked below.
    EXPECT_EQ(w.cbbManageMode->currentIndex(), 1);
    EXPECT_EQ(w.cbbManageMode->count(), 2);
    EXPECT_EQ(w.cbbManageMode->itemText(0), QStringLiteral("局域网/单机版"));
    EXPECT_EQ(w.cbbManageMode->itemText(1), QStringLiteral("互联网版"));
    EXPECT_FALSE(w.cbbManageMode->isVisible());
    EXPECT_EQ((QStringList{w.btnSave->text(), w.btnCancel->text()}), (QStringList{"保 存", "取 消"}));
    // Never longer than the column the text is saved into, nor than the dialog allows.
    EXPECT_EQ((QList<int>{w.edtDomainCode->maxLength(), w.edtDomainName->maxLength(), w.edtAddress->maxLength(),
                          w.edtTelephone->maxLength(), w.edtContact->maxLength(), w.edtAppId->maxLength(),
                          w.edtAppSecret->maxLength(), w.edtSecretKey->maxLength(), w.edtYoutuQQ->maxLength()}),
              (QList<int>{20, 48, 48, 24, 16, 32, 40, 40, 20}));
}

TEST_F(DomainForm, SaveStoresEveryTextIntactAndTakesItIntoTheMainWindow) {
    TDomainForm& w = open();
    // Another desk renews the face signature after this desk read the record.
    sql("update domain set youtusignature='renewed-elsewhere'");
    // Nearly every text carries a single quote, which would end an SQL string early if it were not
    // escaped. The blanks around 75 must be gone from the stored score.
    const QStringList texts{"Q'1",
                            QStringLiteral("O'Neil's 俱乐部"),
                            QStringLiteral("河'西路"),
                            "0'571",
                            "Mr O'",
                            "app'8",
                            "sid'8",
                            "key'8",
                            "2'0",
                            " 75 "};
    enter(w, texts);
    // Moves the mode from the stored 1 to 0, the "0" between "Mr O'" and "app'8" in the expected
    // string. Setting it works although the box is hidden.
    w.cbbManageMode->setCurrentIndex(0);
    w.btnSaveClick();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(w.execute);
    EXPECT_FALSE(w.isVisible());
    const QString expected = QStringLiteral("Q'1|O'Neil's 俱乐部|河'西路|0'571|Mr O'|0|app'8|sid'8|key'8|2'0|75");
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(held(), expected);
    // What the dialog does not edit stays as the database has it.
    EXPECT_EQ(read("select SmsNo,SmsPassword,AreaCode,youtusignature from domain"),
              QStringList{"sms-1|smspw|330100|renewed-elsewhere"});
}

TEST_F(DomainForm, RefusedValuesWriteNothing) {
    TDomainForm& w = open();
    const QString before = stored();
    const QString heldBefore = held();
    struct Case {
        QString name, score, message;
    };
    // Each row breaks one rule only: a name of blanks with a good score, then a good name with a
    // letter, nothing, a fraction, and a number beyond the 32-bit limit of 2147483647.
    const Case cases[] = {
        {"  ", "80", QStringLiteral("单位名称不能为空，请重新输入！")},
        {QStringLiteral("新名"), "8o", kScoreRefused},
        {QStringLiteral("新名"), "", kScoreRefused},
        {QStringLiteral("新名"), "7.5", kScoreRefused},
        {QStringLiteral("新名"), "99999999999", kScoreRefused},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        // The other fields change too, so even a partial write would show in the comparisons after
        // the loop.
        enter(w, {"X", c.name, "A", "T", "C", "app", "sid", "key", "1", c.score});
        w.btnSaveClick();
        ASSERT_EQ(messages.shown.size(), 1u) << c.score.toStdString();
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].caption, kNotice);
        EXPECT_EQ(messages.shown[0].icon, Icon::Information);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.execute);
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(held(), heldBefore);
}

TEST_F(DomainForm, StoredModeThatIsNoListPositionIsOfferedForChoosing) {
    ASSERT_TRUE(startDesk());
    // Not a number, a number past the two items, and no text: each must leave the box without a
    // selection and visible.
    for (const char* mode : {"x", "7", ""}) {
        messages.shown.clear();
        // Only the main window's record is changed. The dialog takes its mode from there, as the
        // database still holds a valid one.
        mainWindow.a_Domain->set_f_ManageMode(mode);
        TDomainForm& w = reopen();
        EXPECT_EQ(w.cbbManageMode->currentIndex(), -1) << mode;
        EXPECT_TRUE(w.cbbManageMode->isVisible());
        const QString before = stored();
        w.btnSaveClick();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, kModeRefused);
        EXPECT_EQ(messages.shown[0].caption, kNotice);
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(w.execute);

        w.cbbManageMode->setCurrentIndex(0);
        w.btnSaveClick();
        EXPECT_TRUE(w.execute);
        EXPECT_EQ(read("select ManageMode from domain"), QStringList{"0"});
        // From the second round on the database already holds "0", so this change of the record is
        // what proves the save.
        EXPECT_EQ(mainWindow.a_Domain->f_ManageMode(), "0");
    }
}

TEST_F(DomainForm, FailedWriteKeepsTheDialogAndTheMainWindowsRecord) {
    TDomainForm& w = open();
    const QString heldBefore = held();
    // Dropped only after the dialog has read its values. The name and score entered next are
    // valid, so the save gets past the checks and fails at the write.
    sql("drop table domain");
    enter(w, {"X", QStringLiteral("新名"), "A", "T", "C", "app", "sid", "key", "1", "60"});
    w.btnSaveClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，修改单位信息到数据库失败，请稍候再试！"));
    EXPECT_EQ(messages.shown[0].caption, kError);
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.execute);
    EXPECT_EQ(held(), heldBefore);
}

TEST_F(DomainForm, MenuOpensItModallyForTheRightAtPositionSix) {
    ASSERT_TRUE(startDesk());
    bool shown = false;
    // Must be set up before the trigger, which does not return until the modal dialog closes; the
    // callback closes it through Cancel. The flag stays false if the dialog never appears or is
    // not modal.
    whenShown<TDomainForm>([&](TDomainForm& w) {
        shown = w.isModal();
        w.btnCancel->click();
    });
    mainWindow.findChild<QAction*>("actdomainform")->trigger();
    EXPECT_TRUE(shown);

    // Five ones, a zero and 25 ones make 31 rights, with only the sixth, at index 5, withdrawn.
    mainWindow.a_Operator->set_f_Rights("11111" + QString("0") + QString(25, '1'));
    mainWindow.findChild<QAction*>("actdomainform")->trigger();  // no dialog may open
    // Comparing the whole list also shows that the first, permitted opening gave no message.
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！")});
}

}  // namespace
