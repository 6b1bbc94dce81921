// The gift catalogue against the real server.
#include "DeskFixture.h"

#include "desk/EdtGift.h"
#include "desk/Gift.h"

#include <QLineEdit>
#include <QTableWidget>

namespace {

// Drives the gift window and its editor through their own click handlers and checks the result in
// three places: the grid's cells, the messages shown and the ExchangGift rows read through
// `admin`. SetUp starts the desk first, because the window works with the signed-on operator and
// the server. A test that changes the table with `sql` calls FormShow again before it looks at the
// grid. The rights and branch tests change the operator of the shared main window after the gift
// window exists, so the window has to consult that operator at each click or reading.
class GiftCatalogue : public DeskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startDesk());
        window = std::make_unique<TfrmGift>(nullptr);
        window->FormShow();
    }

    // Opens the editor from `click` and enters the four fields.
    void edit(void (TfrmGift::*click)(), const QString& code, const QString& name, const QString& points,
              const QString& total) {
        // Registered before the click, since the editor appears and is answered while the click
        // handler is still running. The texts are captured by value.
        whenShown<Tfrm_EdtGift>([=](Tfrm_EdtGift& editor) {
            editor.edtGiftCode->setText(code);
            editor.edtGiftName->setText(name);
            editor.edtGiftPoint->setText(points);
            editor.edtNumber->setText(total);
            editor.btn1Click();
            // A refused save leaves the editor open. Rejecting it ends the click, so the test can
            // go on to look at the message.
            if (editor.isVisible()) editor.reject();
        });
        ((*window).*click)();
    }

    QStringList row(int r) {
        QStringList cells;
        // A cell without an item reads as an empty text, so the blank row of an empty list can be
        // compared like any other.
        for (int c = 0; c < 6; ++c)
            cells << (window->ListGrid->item(r, c) ? window->ListGrid->item(r, c)->text() : QString());
        return cells;
    }

    std::unique_ptr<TfrmGift> window;
};

TEST_F(GiftCatalogue, AddChangeAndTheStockTheyLeave) {
    EXPECT_EQ(window->ListGrid->rowCount(), 1);  // an empty list still shows one row
    edit(&TfrmGift::btn1Click, "G1", QStringLiteral("保温杯"), "20", "10");
    // The cells are code, name, points, exchanged, remaining and branch. A new gift of total 10
    // has 0 exchanged and 10 remaining.
    EXPECT_EQ(row(0), (QStringList{"G1", QStringLiteral("保温杯"), "20", "0", "10", "00"}));
    EXPECT_EQ(admin.scalar("select Number from ExchangGift where GiftCode='G1'"), "10");
    EXPECT_EQ(admin.scalar("select ExchangNum from ExchangGift where GiftCode='G1'"), "0");

    // Three exchanged elsewhere; the editor works on the total, the table keeps what remains.
    sql("update ExchangGift set Number=Number-3,ExchangNum=ExchangNum+3 where GiftCode='G1'");
    // Reads the list again, because the update above went past the window. The editor must then
    // show 7 + 3 = 10, the total, and not the stored 7.
    window->FormShow();
    window->ListGrid->selectRow(0);
    whenShown<Tfrm_EdtGift>([](Tfrm_EdtGift& editor) {
        EXPECT_EQ(editor.edtNumber->text(), "10");
        editor.edtNumber->setText("15");
        editor.btn1Click();
    });
    window->btn2Click();
    // The new total of 15 less the 3 exchanged leaves 12, which is what Number holds.
    EXPECT_EQ(row(0), (QStringList{"G1", QStringLiteral("保温杯"), "20", "3", "12", "00"}));
    EXPECT_EQ(admin.scalar("select Number from ExchangGift where GiftCode='G1'"), "12");
    window->FormShow();
    // The row must be the same after a fresh read, so what the grid showed right after the save
    // was also what was stored.
    EXPECT_EQ(row(0), (QStringList{"G1", QStringLiteral("保温杯"), "20", "3", "12", "00"}));
}

TEST_F(GiftCatalogue, AChangeKeepsWhatWasExchangedMeanwhile) {
    edit(&TfrmGift::btn1Click, "G1", QStringLiteral("保温杯"), "20", "10");
    sql("update ExchangGift set Number=Number-3,ExchangNum=ExchangNum+3 where GiftCode='G1'");
    window->FormShow();
    window->ListGrid->selectRow(0);

    // A total below what was exchanged would leave a negative stock.
    edit(&TfrmGift::btn2Click, "G1", QStringLiteral("保温杯"), "20", "2");
    EXPECT_EQ(texts().back(), QStringLiteral("礼品总数量不能少于已兑换的数量（3），请重新输入！"));
    // The total of 2 is below the 3 exchanged, so nothing is written and the stock stays at 10 - 3
    // = 7.
    EXPECT_EQ(admin.scalar("select Number from ExchangGift where GiftCode='G1'"), "7");

    // Another desk exchanges one while the editor is open: the new total still counts it.
    whenShown<Tfrm_EdtGift>([this](Tfrm_EdtGift& editor) {
        // Runs after the editor has opened with 3 exchanged, which makes that figure stale before
        // the save.
        sql("update ExchangGift set Number=Number-1,ExchangNum=ExchangNum+1 where GiftCode='G1'");
        editor.edtNumber->setText("20");
        editor.btn1Click();
    });
    window->btn2Click();
    EXPECT_EQ(admin.scalar("select ExchangNum from ExchangGift where GiftCode='G1'"), "4");
    // 20 less the 4 now exchanged is 16. A save that used the count from the editor's opening
    // would store 17 and lose one exchange.
    EXPECT_EQ(admin.scalar("select Number from ExchangGift where GiftCode='G1'"), "16");
}

TEST_F(GiftCatalogue, EditorRefusesWhatCannotBeSaved) {
    // G1 has to exist first: it is the code the last case repeats, and the one row that must be
    // left at the end.
    edit(&TfrmGift::btn1Click, "G1", "A", "5", "1");
    const struct {
        QString code, points, total, message;
    } cases[] = {
        {"", "5", "1", QStringLiteral("必填项不能为空，请重新输入！")},
        {"G2", "0", "1", QStringLiteral("礼品兑换所需积分输入有误，请重新输入！")},
        {"G2", "x", "1", QStringLiteral("礼品兑换所需积分输入有误，请重新输入！")},
        {"G2", "5", "-", QStringLiteral("礼品库存数量输入有误，请重新输入！")},
        {"G1", "5", "1", QStringLiteral("礼品编号有重复，请重新输入！")},
    };
    for (const auto& c : cases) {
        // Each case spoils one entry and keeps the others acceptable, so the message can be tied
        // to that entry.
        edit(&TfrmGift::btn1Click, c.code, "B", c.points, c.total);
        EXPECT_EQ(texts().back(), c.message) << c.code.toStdString();
    }
    EXPECT_EQ(admin.scalar("select count(*) from ExchangGift"), "1");
}

TEST_F(GiftCatalogue, DeleteOnlyUnusedGiftsAndWithRights) {
    edit(&TfrmGift::btn1Click, "G1", "A", "5", "1");
    // The quote in the code would break a delete statement that spliced it in without escaping.
    // This is the gift that gets deleted below.
    edit(&TfrmGift::btn1Click, "G'2", "B", "5", "1");
    sql("insert into ExchangLog(CardId,Gift,Point,GoodsCode,shopno) values('C1','A',5,'G1','00')");
    window->btn3Click();
    EXPECT_EQ(texts().back(), QStringLiteral("请先选择一个礼品记录，再点击删除礼品！"));
    window->ListGrid->selectRow(0);
    window->btn3Click();
    EXPECT_EQ(texts().back(), QStringLiteral("该礼品有兑换记录存在，不能删除！"));
    window->ListGrid->selectRow(1);
    // Answers are used in order: the first click on delete is cancelled and leaves two gifts, the
    // second is confirmed and leaves one.
    messages.answers = {Messages::Answer::Cancel, Messages::Answer::Ok};
    window->btn3Click();
    EXPECT_EQ(admin.scalar("select count(*) from ExchangGift"), "2");
    window->btn3Click();
    EXPECT_EQ(texts().back(), QStringLiteral("该礼品信息数据删除成功！"));
    EXPECT_EQ(admin.scalar("select count(*) from ExchangGift"), "1");
    // One row is left for G1. An empty list would show one row as well, so the count in the table
    // above is the stronger check.
    EXPECT_EQ(window->ListGrid->rowCount(), 1);

    // Twenty-eight granted positions followed by three denied ones, 29 to 31, which belong to the
    // three buttons.
    mainWindow.a_Operator->set_f_Rights(QString(28, '1') + "000");
    const auto before = messages.shown.size();
    window->btn1Click();
    window->btn2Click();
    window->btn3Click();
    // One message for each click: a refused button stops there and does not go on to its selection
    // check or the editor.
    ASSERT_EQ(messages.shown.size(), before + 3);
    EXPECT_EQ(texts().back(), QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！"));
}

TEST_F(GiftCatalogue, EachButtonAsksItsOwnRight) {
    const QString refused = QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！");
    // What each button shows when allowed, on an empty list: the editor (closed at once) or its selection check.
    const QString allowed[] = {QString(), QStringLiteral("请选择一条记录，再点击修改！"),
                               QStringLiteral("请先选择一个礼品记录，再点击删除礼品！")};
    void (TfrmGift::*const clicks[])() = {&TfrmGift::btn1Click, &TfrmGift::btn2Click, &TfrmGift::btn3Click};
    for (int denied = 0; denied < 3; ++denied) {
        QString rights(31, '1');
        // The index counts from 0 and the positions from 1, so denied = 1 clears index 29, which
        // is position 30 and belongs to btn2.
        rights[28 + denied] = '0';
        mainWindow.a_Operator->set_f_Rights(rights);
        for (int button = 0; button < 3; ++button) {
            // Only an allowed add opens an editor, so only then is there one to close. The other
            // two buttons stop at their selection check on the empty list.
            if (button == 0 && denied != 0) whenShown<Tfrm_EdtGift>([](Tfrm_EdtGift& editor) { editor.reject(); });
            const auto before = messages.shown.size();
            ((*window).*clicks[button])();
            // The count tells a click that showed nothing from one that did; without it the
            // previous click's message would be read again.
            const QString shown = messages.shown.size() > before ? texts().back() : QString();
            EXPECT_EQ(shown, button == denied ? refused : allowed[button])
                << "position " << 29 + denied << ", btn" << button + 1;
        }
    }
}

TEST_F(GiftCatalogue, BranchOperatorsSeeTheirOwnGifts) {
    sql("insert into ExchangGift(GiftCode,GiftName,Point,Number,ShopNo) values('X1','别店',5,1,'07')");
    window->FormShow();
    EXPECT_EQ(row(0)[0], "X1");  // the administrator sees every branch
    mainWindow.a_Operator->set_f_RoleId("02");
    window->FormShow();
    // The gift belongs to branch 07, so it disappears once the operator is no administrator. The
    // row left is the blank one of an empty list.
    EXPECT_EQ(row(0)[0], "");
}

}  // namespace
