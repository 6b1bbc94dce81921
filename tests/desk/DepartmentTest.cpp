// The member category window in its tab and its editor, against the real server:
// numbers unique within the list, codes proposed from the names' pinyin, new
// categories changeable at once, and categories that members belong to kept.
#include "DeskFixture.h"

#include "members/Department.h"
#include "members/EdtDepartment.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using Messages::Answer;
using Messages::Icon;

// Runs the member category window and its editor through their own click methods and compares
// three views of the same data: the list on screen, the window's DepList and the rows in the
// database. Rows a test needs are normally inserted before open(), since the window reads its
// categories when it is shown; a statement run after open() stands for a change the window has not
// seen. The editor is modal, so edit() registers what to do in it before calling the method that
// opens it. Answers to questions are likewise queued before the click that asks them.
const QString kNotice = QStringLiteral("操作提示");
const QString kTaken = QStringLiteral("输入的类型编号已经存在，请重新输入！");
const QString kInUse = QStringLiteral("对不起，在您指定要删除的会员类别下已经存在会员记录，不能删除该类别！");

// The three values typed into the editor, unchanged, so blanks around them reach the code under
// test.
struct Entry {
    QString number, name, code;
};

class Department : public DeskTest {
protected:
    // Opens the window from the main window's menu, as the operator does, once its categories are read.
    TfrmDepartment& open() {
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // reference cannot do.
        EXPECT_TRUE(startDesk());
        mainWindow.OpenMemu(QStringLiteral("会员类别设置"), "TfrmDepartment", 0, 14);
        auto* window = mainWindow.rzpgcntrl1->currentWidget()->findChild<TfrmDepartment*>();
        EXPECT_NE(window, nullptr);
        // A widget inside a tab gets its show event only when the top-level window becomes
        // visible, so without this the categories would not be read.
        mainWindow.show();
        QCoreApplication::processEvents();  // the read queued by the showing
        return *window;
    }

    // Each item of the list view as "number|name|code|ID".
    static QStringList rows(const TfrmDepartment& w) {
        QStringList all;
        for (int i = 0; i < w.lv1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = w.lv1->topLevelItem(i);
            all << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|');
        }
        return all;
    }

    // The stored categories in Id order, as the list view shows them.
    QStringList stored() { return read("select DepId,DepName,PY,ID from Department order by ID"); }

    // The row is the position in the list, counted from 0. As the list is in ID order, row 0 is
    // the category with ID 1 that the database starts with.
    static void select(TfrmDepartment& w, int row) { w.lv1->setCurrentItem(w.lv1->topLevelItem(row)); }

    // Opens the editor from `click`; `fill` sees it as shown and enters values, then it is saved.
    // Answers whether the save closed it; one that stays open is closed with 关闭.
    bool edit(TfrmDepartment& w, void (TfrmDepartment::*click)(), std::function<void(Tfrm_EdtDepartment&)> fill) {
        bool closed = false;
        // Registered before the opener is called, because that call stays in the editor's modal
        // loop until the editor closes.
        whenShown<Tfrm_EdtDepartment>([&](Tfrm_EdtDepartment& editor) {
            fill(editor);
            editor.BitBtn2Click();
            closed = !editor.isVisible();
            // A refused save leaves the editor open; unless it is closed here, the opener would
            // never return and the test would hang.
            if (!closed) editor.BitBtn1Click();
        });
        (w.*click)();
        // True means only that the editor accepted the values and closed. The database write may
        // still have failed, so tests check the messages and the stored rows as well.
        return closed;
    }
    bool enter(TfrmDepartment& w, void (TfrmDepartment::*click)(), const Entry& e) {
        return edit(w, click, [&](Tfrm_EdtDepartment& editor) {
            editor.edtDepId->setText(e.number);
            editor.edt1->setText(e.name);
            // Set last on purpose: filling in the name proposes a code of its own, which would
            // overwrite one entered earlier. An empty code here clears the proposal.
            editor.edtPY->setText(e.code);
        });
    }
    bool add(TfrmDepartment& w, const Entry& e) { return enter(w, &TfrmDepartment::BitBtn1Click, e); }

    // The category is the Department row's ID, not its DepId number: addMember("C001", 2) attaches
    // the member to the row whose ID is 2, whatever number that row shows.
    void addMember(const std::string& card, int category) {
        sql("insert into "
            "Employee(CardId,Mobile,CardFaceNo,Name,Sex,Birthday,DepId,LevelID,ShopNo,IsPrivilege,CreateTime) "
            "values('" +
            card + "','138','F" + card + "','张三','男','1990-05-10'," + std::to_string(category) +
            ",1,'00',0,'2020-01-01')");
    }

    // Looks the ID up by number, so a test need not assume which ID the database gave a new row.
    std::string idOf(const std::string& number) {
        return admin.scalar("select ID from Department where DepId='" + number + "'");
    }
};

TEST_F(Department, ShowsTheStoredCategoriesInIdOrderUnderItsHeaders) {
    // The database already holds category 01 with ID 1, so this row gets ID 2 and is listed
    // second.
    sql("insert into Department(DepId,DepName,PY,Password) values('07','黄金会员','hjhy','')");
    TfrmDepartment& w = open();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("会员类别管理"));
    EXPECT_EQ(mainWindow.rzpgcntrl1->tabText(mainWindow.rzpgcntrl1->currentIndex()), QStringLiteral("会员类别设置"));
    const QTreeWidgetItem* header = w.lv1->headerItem();
    EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2), header->text(3)}),
              (QStringList{"类别编号", "类别名称", "拼音简码", "序号"}));
    EXPECT_EQ((QList<int>{w.lv1->columnWidth(0), w.lv1->columnWidth(1), w.lv1->columnWidth(2), w.lv1->columnWidth(3)}),
              (QList<int>{100, 200, 100, 80}));
    EXPECT_EQ(w.lv1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(w.lv1->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ((QStringList{w.BitBtn1->text(), w.BitBtn2->text(), w.BitBtn3->text()}),
              (QStringList{"新增", "修改", "删除"}));
    EXPECT_EQ(rows(w), stored());
    // The literal rows fix the columns and their order, which the comparison with the database
    // alone would not, as both sides could be wrong alike.
    EXPECT_EQ(rows(w), (QStringList{QStringLiteral("01|普通会员|pthy|1"), QStringLiteral("07|黄金会员|hjhy|2")}));
    EXPECT_FALSE(w.lv1->topLevelItem(1)->icon(0).isNull());
    EXPECT_EQ(w.DepList->Count(), 2);
}

TEST_F(Department, OpeningNeedsTheRightAtPositionFourteen) {
    ASSERT_TRUE(startDesk());
    const int tabs = mainWindow.rzpgcntrl1->count();
    // 13 ones, a 0 and 17 ones make 31 characters. The 0 stands at position 14 counted from one,
    // the position passed to OpenMemu below.
    mainWindow.a_Operator->set_f_Rights(QString(13, '1') + "0" + QString(17, '1'));
    mainWindow.OpenMemu(QStringLiteral("会员类别设置"), "TfrmDepartment", 0, 14);
    // An unchanged tab count shows that the refusal came before a page was added.
    EXPECT_EQ(mainWindow.rzpgcntrl1->count(), tabs);
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！")});
}

TEST_F(Department, EditorProposesThePinyinCodeAsTheNameIsTyped) {
    TfrmDepartment& w = open();
    QStringList proposed;
    ASSERT_TRUE(edit(w, &TfrmDepartment::BitBtn1Click, [&](Tfrm_EdtDepartment& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("编辑学员类别"));
        EXPECT_EQ(editor.mode, Tfrm_EdtDepartment::ModeNew);
        EXPECT_TRUE(editor.edtDepId->text().isEmpty() && editor.edt1->text().isEmpty() &&
                    editor.edtPY->text().isEmpty());
        editor.edt1->setFocus();
        for (const QString& character :
             {QStringLiteral("银"), QStringLiteral("卡"), QStringLiteral("A"), QStringLiteral("组")}) {
            // The characters are sent one by one with their text and no real key code, since
            // Chinese characters have none. This lets the test record the proposal after each of
            // them.
            QTest::sendKeyEvent(QTest::Click, editor.edt1, Qt::Key_unknown, character, Qt::NoModifier);
            proposed << editor.edtPY->text();
        }
        editor.edtDepId->setText("02");
    }));
    // The Latin letter adds nothing to the code, so the third entry repeats the second; 组 then
    // adds z.
    EXPECT_EQ(proposed, (QStringList{"y", "yk", "yk", "ykz"}));
    EXPECT_EQ(stored().last(), QStringLiteral("02|银卡A组|ykz|2"));

    // The operator may overwrite the proposal; what was typed is stored.
    ASSERT_TRUE(edit(w, &TfrmDepartment::BitBtn1Click, [](Tfrm_EdtDepartment& editor) {
        editor.edtDepId->setText("03");
        editor.edt1->setText(QStringLiteral("普通会员"));
        EXPECT_EQ(editor.edtPY->text(), "pthy");
        // The blanks are trimmed on saving, while the capitals stay as typed: PT is stored, not
        // the proposed pthy.
        editor.edtPY->setText(" PT ");
    }));
    EXPECT_EQ(stored().last(), QStringLiteral("03|普通会员|PT|3"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Department, NewCategoryIsListedWithItsIdAndCanBeChangedAtOnce) {
    TfrmDepartment& w = open();
    // Number and name carry blanks that must be gone from both the database and the list.
    ASSERT_TRUE(add(w, {" 05 ", QStringLiteral(" 黄金会员 "), "hjhy"}));
    EXPECT_TRUE(messages.shown.empty());
    const QString id = QString::fromStdString(idOf("05"));
    EXPECT_EQ(stored().last(), QStringLiteral("05|黄金会员|hjhy|") + id);
    // A new category leaves Password null, which scalar() gives as "NULL". Changing the category
    // writes an empty string instead, as checked further down.
    EXPECT_EQ(admin.scalar("select Password from Department where DepId='05'"), "NULL");
    EXPECT_EQ(rows(w), stored());
    EXPECT_EQ(w.DepList->Count(), 2);
    EXPECT_EQ(w.lv1->currentItem(), w.lv1->topLevelItem(1));  // the new one, ready to change

    QString shownCode;
    // No row is selected first: the change relies on the new category being current and on its ID
    // being known to the list already.
    ASSERT_TRUE(edit(w, &TfrmDepartment::BitBtn2Click, [&](Tfrm_EdtDepartment& editor) {
        EXPECT_EQ(editor.mode, Tfrm_EdtDepartment::ModeChange);
        shownCode = editor.edtPY->text();
        EXPECT_EQ(editor.edtDepId->text(), "05");
        EXPECT_EQ(editor.OldDepId, "05");
        editor.edtDepId->setText("06");
        // Only the name is set, yet the code follows it: the stored hjhy is replaced by the
        // proposal bjhy, which is what the row holds afterwards. The code shown on opening was
        // copied before this.
        editor.edt1->setText(QStringLiteral("白金会员"));
    }));
    EXPECT_EQ(shownCode, "hjhy");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01|普通会员|pthy|1"), QStringLiteral("06|白金会员|bjhy|") + id}));
    EXPECT_EQ(admin.scalar("select Password from Department where DepId='06'"), "");
    EXPECT_EQ(rows(w), stored());
    // The object in DepList must carry the new number too, not just the row on screen.
    EXPECT_EQ(w.DepList->Get(1)->f_DepId(), "06");
}

TEST_F(Department, ChangeShowsTheStoredCodeAndWritesThePasswordEmpty) {
    // PTHY1 differs from pthy, the code the name would propose, so the test can tell which of the
    // two the editor shows. The non-empty Password makes its clearing visible.
    sql("update Department set PY='PTHY1',Password='secret' where ID=1");
    TfrmDepartment& w = open();
    // No watch is set here, because the method must report the missing selection and return
    // without opening the editor.
    w.BitBtn2Click();  // nothing selected
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，请先选中需要修改的记录！"));
    EXPECT_EQ(messages.shown[0].caption, kNotice);
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);

    select(w, 0);
    ASSERT_TRUE(edit(w, &TfrmDepartment::BitBtn2Click, [](Tfrm_EdtDepartment& editor) {
        // The stored code replaces the one proposed while the name was filled in.
        EXPECT_EQ(editor.edt1->text(), QStringLiteral("普通会员"));
        EXPECT_EQ(editor.edtPY->text(), "PTHY1");
    }));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("01|普通会员|PTHY1|1")});
    // Saving without touching a field is enough to empty the password.
    EXPECT_EQ(admin.scalar("select Password from Department where ID=1"), "");
}

TEST_F(Department, NumbersAreUniqueWithinTheListExactlyAndAfterTrimming) {
    // This row gets ID 2 and is list row 1, the one changed further down.
    sql("insert into Department(DepId,DepName,PY,Password) values('A1','甲','j','')");
    TfrmDepartment& w = open();
    // A new number that the list has, also with blanks around it.
    for (const QString& number : {QStringLiteral("01"), QStringLiteral(" A1 ")}) {
        messages.shown.clear();
        // False means the editor stayed open after the refusal; edit() then closes it without
        // saving.
        EXPECT_FALSE(add(w, {number, QStringLiteral("乙"), ""})) << number.toStdString();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, kTaken);
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    }
    EXPECT_EQ(stored().size(), 2);

    // The comparison is exact: case matters.
    messages.shown.clear();
    EXPECT_TRUE(add(w, {"a1", QStringLiteral("乙"), ""}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(stored().size(), 3);

    // A change that keeps its number makes no test; one that takes another's is refused.
    select(w, 1);
    // The number equals the one the editor was opened with. Were it tested against the list, the
    // category would collide with itself and its name could never be changed alone.
    EXPECT_TRUE(enter(w, &TfrmDepartment::BitBtn2Click, {"A1", QStringLiteral("甲等"), "jd"}));
    EXPECT_TRUE(messages.shown.empty());
    select(w, 1);
    EXPECT_FALSE(enter(w, &TfrmDepartment::BitBtn2Click, {"01", QStringLiteral("甲等"), "jd"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kTaken);
    // The refused change leaves the row as the accepted change before it wrote it.
    EXPECT_EQ(read("select DepId,DepName from Department where ID=2"), QStringList{QStringLiteral("A1|甲等")});
}

TEST_F(Department, EditorRefusesABlankNumberOrName) {
    TfrmDepartment& w = open();
    const struct {
        QString number, name, message;
    } cases[] = {
        {"  ", QStringLiteral("乙"), QStringLiteral("类型编号不能为空，请重新输入！")},
        {"02", " ", QStringLiteral("类型名称不能为空，请重新输入！")},
        {"", "", QStringLiteral("类型编号不能为空，请重新输入！")},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        // The code is filled in each time, so the refusal can come only from the number or the
        // name.
        EXPECT_FALSE(add(w, {c.number, c.name, "x"}));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].caption, kNotice);
        EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    }
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(Department, ClosingTheEditorSavesNothing) {
    TfrmDepartment& w = open();
    // Starts as true, so the first check passes only if the editor was really opened and its flag
    // read.
    bool execute = true;
    whenShown<Tfrm_EdtDepartment>([&](Tfrm_EdtDepartment& editor) {
        editor.edtDepId->setText("02");
        editor.edt1->setText(QStringLiteral("乙"));
        editor.BitBtn1Click();
        // Copied while the editor is still at hand, as the test holds no reference to it once the
        // opener returns.
        execute = editor.execute;
    });
    w.BitBtn1Click();
    EXPECT_FALSE(execute);
    // The close box leaves execute false as well.
    whenShown<Tfrm_EdtDepartment>([&](Tfrm_EdtDepartment& editor) {
        editor.edtDepId->setText("02");
        editor.edt1->setText(QStringLiteral("乙"));
        // Closes the window directly, without going through either button's method.
        editor.close();
        execute = editor.execute;
    });
    select(w, 0);
    w.BitBtn2Click();
    EXPECT_FALSE(execute);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("01|普通会员|pthy|1")});
    EXPECT_EQ(rows(w), stored());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Department, CategoryThatMembersBelongToIsKeptUntilTheyMove) {
    sql("insert into Department(DepId,DepName,PY,Password) values('02','黄金会员','hjhy','')");
    // The 2 is the ID of the category just inserted, whose number is 02.
    addMember("C001", 2);
    TfrmDepartment& w = open();
    w.BitBtn3Click();  // nothing selected
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，请先选中需要删除的记录！"));
    EXPECT_EQ(messages.shown[0].caption, kNotice);
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);

    messages.shown.clear();
    select(w, 1);
    w.BitBtn3Click();
    // A single message means the refusal comes in place of the question, so no answer had to be
    // queued.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kInUse);
    EXPECT_EQ(messages.shown[0].caption, kNotice);
    EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    EXPECT_EQ(stored().size(), 2);
    // The member still joins to its category, so neither side of the link was touched.
    EXPECT_EQ(admin.scalar("select count(*) from Employee inner join Department on Employee.DepId=Department.ID"), "1");

    // Moved while the window stays open. The next click gets as far as the question, so membership
    // is looked up afresh at each delete, not remembered from opening.
    sql("update Employee set DepId=1 where CardId='C001'");
    messages.shown.clear();
    // One answer for each of the two clicks that follow: the first is cancelled, the second goes
    // through.
    messages.answers = {Answer::Cancel, Answer::Ok};
    w.BitBtn3Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("确定删除该分类信息吗？"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(messages.shown[0].icon, Icon::Question);
    EXPECT_EQ(messages.shown[0].buttons, Messages::Buttons::OkCancel);
    EXPECT_EQ(stored().size(), 2);  // cancelled

    messages.shown.clear();
    w.BitBtn3Click();
    // The question comes first and the result second, so the result is at index 1.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("删除成功！"));
    EXPECT_EQ(messages.shown[1].caption, QString());
    EXPECT_EQ(messages.shown[1].icon, Icon::None);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("01|普通会员|pthy|1")});
    EXPECT_EQ(rows(w), stored());
    EXPECT_EQ(w.DepList->Count(), 1);
}

TEST_F(Department, DeleteRemovesTheSelectedCategoryOnly) {
    // The database compares numbers without regard to case; the list does not.
    sql("insert into Department(DepId,DepName,PY,Password) values('a1','甲','j','')");
    sql("insert into Department(DepId,DepName,PY,Password) values('A1','乙','y','')");
    TfrmDepartment& w = open();
    // Row 1 is a1 with ID 2. A delete by number would also match A1 in the database; only one by
    // ID leaves the row with ID 3.
    select(w, 1);
    messages.answers = {Answer::Ok};
    w.BitBtn3Click();
    EXPECT_EQ(texts().back(), QStringLiteral("删除成功！"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01|普通会员|pthy|1"), QStringLiteral("A1|乙|y|3")}));
    EXPECT_EQ(rows(w), stored());
}

TEST_F(Department, CategoryDeletedElsewhereMeanwhileIsGoneAsAsked) {
    sql("insert into Department(DepId,DepName,PY,Password) values('02','黄金会员','hjhy','')");
    TfrmDepartment& w = open();
    // Deleted after the window has read its list, so the row can still be selected there.
    sql("delete from Department where ID=2");  // by another desk
    select(w, 1);
    messages.answers = {Answer::Ok};
    w.BitBtn3Click();
    // A delete that finds no row counts as success, and the stale entry leaves the list.
    EXPECT_EQ(texts().back(), QStringLiteral("删除成功！"));
    EXPECT_EQ(rows(w), stored());
    EXPECT_EQ(w.DepList->Count(), 1);
}

TEST_F(Department, RefusedWritesAreReportedAndTheListStays) {
    TfrmDepartment& w = open();
    const QStringList before = rows(w);
    // Dropped only after the list was read: the window still shows its category, but each later
    // write to the table fails.
    sql("drop table Department");

    // The number and name pass the editor's checks, so it closes and gives true; the write fails
    // after that.
    EXPECT_TRUE(add(w, {"02", QStringLiteral("乙"), "y"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("对不起，将分类记录写入数据库时发生异常，未能正确写入，请稍后重试！"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);
    EXPECT_EQ(rows(w), before);
    EXPECT_EQ(w.DepList->Count(), 1);

    messages.shown.clear();
    select(w, 0);
    EXPECT_TRUE(enter(w, &TfrmDepartment::BitBtn2Click, {"09", QStringLiteral("丙"), "b"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("对不起，将类别记录更新到数据库时发生异常，未能正确写入，请稍后重试！"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);
    EXPECT_EQ(rows(w), before);
    // The object in DepList must still hold the old number. If it took the new one before the
    // write succeeded, the list would differ from what was stored.
    EXPECT_EQ(w.DepList->Get(0)->f_DepId(), "01");

    messages.shown.clear();
    messages.answers = {Answer::Ok};
    w.BitBtn3Click();
    ASSERT_EQ(messages.shown.size(), 2u);  // the question, then the failure
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("对不起，从数据库删除失败，本次操作无效！"));
    EXPECT_EQ(messages.shown[1].caption, QStringLiteral("错误信息"));
    EXPECT_EQ(messages.shown[1].icon, Icon::Error);
    EXPECT_EQ(rows(w), before);
}

TEST_F(Department, UnreadableListShowsNothingAndSaysSo) {
    // Dropped before the window opens, so its very first read fails. The sign-on inside open() is
    // still expected to succeed.
    sql("drop table Department");
    TfrmDepartment& w = open();
    // One message exactly: the failed read is reported once and nothing else complains about the
    // empty list.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，读取会员类别失败，请稍后再试！"));
    EXPECT_EQ(w.lv1->topLevelItemCount(), 0);
    EXPECT_EQ(w.DepList->Count(), 0);
}

}  // namespace
