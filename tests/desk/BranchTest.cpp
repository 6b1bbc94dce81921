// The branch list and its editor against the real server: the organisation's own
// branch kept as it is, codes unique, a name-only change not tested as a new code,
// and branches deleted while operators still belong to them.
#include "DeskFixture.h"
#include "OperatorAccounts.h"
#include "RecordListProbe.h"

#include "admin/DepartmentListForm.h"
#include "admin/EditDepartmentForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using Messages::Answer;
using Messages::Icon;

// Drives the branch list and its editor through their click handlers and checks the messages
// raised, the rows on screen and the rows in OperatorClass. The fixture seeds the table, open()
// starts the desk and shows the list, and enter() plays a whole editor session inside one click.
// Answers to questions are queued in messages.answers before the click that asks them, and
// messages.shown collects what appeared, so tests clear it when they need a fresh count. Tests
// that simulate another desk or a broken database change the table after open(), when the list
// already holds its rows.
const QString kNotice = QStringLiteral("操作提示");
const QString kError = QStringLiteral("错误信息");
const QString kAccessFailed = QStringLiteral("对不起，访问数据库失败，请稍后再试！");
const QString kCodeTaken = QStringLiteral("对不起，指定的分店代码已经存在，请重新输入！");
const QString kNewCodeTaken = QStringLiteral("对不起，重新指定的分店代码已经存在，请重新输入！");

class Branch : public DeskTest {
protected:
    // Code 02 goes in before 01, so a list in code order cannot be mistaken for one in order of
    // insertion. Branch 00 is expected by the tests but not inserted here, so the database has to
    // bring it along.
    Branch() {
        sql("insert into OperatorClass(DepartId,DepartName) values('02','二店')");
        sql("insert into OperatorClass(DepartId,DepartName) values('01','一店')");
    }

    // The list shown as the menu shows it, once it has read its branches.
    TDepartmentListForm& open() {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(startDesk());
        list = std::make_unique<TDepartmentListForm>();
        list->show();
        QCoreApplication::processEvents();  // the read queued by the showing
        return *list;
    }

    // Reads the rows in display order as code|name, the same form stored() returns, so that screen
    // and table can be compared directly.
    static QStringList rows(const TDepartmentListForm& w) {
        QStringList all;
        for (int i = 0; i < w.lvList->topLevelItemCount(); ++i)
            all << w.lvList->topLevelItem(i)->text(0) + '|' + w.lvList->topLevelItem(i)->text(1);
        return all;
    }
    QStringList stored() { return read("select DepartId,DepartName from OperatorClass order by DepartId"); }

    // Makes the row with this code the current one, which is the row the modify and delete
    // handlers work on. The tests pass an empty code to mean that nothing is selected.
    static void select(TDepartmentListForm& w, const QString& code) { w.lvList->setCurrentItem(RowOf(w, 0, code)); }

    // Opens the editor with `click`, enters code and name and saves. Answers whether the
    // save closed it; one that stays open is cancelled. `seen` looks at it as shown.
    bool enter(TDepartmentListForm& w, void (TDepartmentListForm::*click)(), const QString& code, const QString& name,
               const std::function<void(TEditDepartmentForm&)>& seen = {}) {
        // Stays false if the editor does not open at all, so a click that was refused earlier also
        // counts as not saved.
        bool closed = false;
        // Has to be registered before the click: the click does not return while the editor is
        // open, so the typing and saving happen from inside it.
        whenShown<TEditDepartmentForm>([&](TEditDepartmentForm& editor) {
            // Runs before the fields are overwritten, so the check sees what the editor itself put
            // there.
            if (seen) seen(editor);
            editor.edtDepartId->setText(code);
            editor.edtDepartName->setText(name);
            editor.btnSaveClick();
            closed = !editor.isVisible();
            // A refused save leaves the editor open, and the click below would wait on it for good
            // unless it is cancelled here.
            if (!closed) editor.btnCancelClick();
        });
        (w.*click)();
        return closed;
    }
    bool add(TDepartmentListForm& w, const QString& code, const QString& name) {
        return enter(w, &TDepartmentListForm::btnAddClick, code, name);
    }
    // Selects before opening, since the modify handler takes the branch from the current row.
    // Passing the same value for `from` and `code` makes it a name-only change.
    bool change(TDepartmentListForm& w, const QString& from, const QString& code, const QString& name) {
        select(w, from);
        return enter(w, &TDepartmentListForm::btnModifyClick, code, name);
    }

    // Keeps the window alive for the whole test, which the reference handed out by open() depends
    // on.
    std::unique_ptr<TDepartmentListForm> list;
};

TEST_F(Branch, ListsTheBranchesInCodeOrderUnderItsHeaders) {
    TDepartmentListForm& w = open();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("分店编码管理"));
    const QTreeWidgetItem* header = w.lvList->headerItem();
    EXPECT_EQ((QStringList{header->text(0), header->text(1)}), (QStringList{"分店代码", "分店名称"}));
    EXPECT_EQ((QList<int>{w.lvList->columnWidth(0), w.lvList->columnWidth(1)}), (QList<int>{120, 200}));
    EXPECT_EQ((QStringList{w.btnAdd->text(), w.btnModify->text(), w.btnDelete->text(), w.btnClose->text()}),
              (QStringList{"新增", "修改", "删除", "关闭"}));
    EXPECT_EQ(rows(w),
              (QStringList{QStringLiteral("00|单位本级"), QStringLiteral("01|一店"), QStringLiteral("02|二店")}));
}

TEST_F(Branch, UnreadableListIsReportedAndShownEmpty) {
    // Dropped before the list is shown, so it is the first read that fails. The message count is
    // asserted before shown[0] is touched, as indexing an empty list would crash the test.
    sql("drop table OperatorClass");
    TDepartmentListForm& w = open();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，从服务器读部门代码列表失败，请稍后再试！"));
    EXPECT_EQ(messages.shown[0].caption, kError);
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);
    EXPECT_EQ(w.lvList->topLevelItemCount(), 0);
}

TEST_F(Branch, MenuOpensTheListModallyForTheRightAtPositionTwo) {
    ASSERT_TRUE(startDesk());
    QStringList shown;
    // The callback also closes the list; otherwise the menu action, which shows it modally, would
    // not return. The rows are copied out because they are compared after the window has gone.
    whenShown<TDepartmentListForm>([&](TDepartmentListForm& w) {
        EXPECT_TRUE(w.isModal());
        shown = rows(w);
        w.btnClose->click();
    });
    mainWindow.findChild<QAction*>("actdepartmentlist")->trigger();
    EXPECT_EQ(shown.size(), 3);

    // This gives 4 + 27 = 31 flags with a single 0, at the second position. The refusal can
    // therefore be caused by no other right.
    mainWindow.a_Operator->set_f_Rights("1011" + QString(27, '1'));
    mainWindow.findChild<QAction*>("actdepartmentlist")->trigger();  // no list may open
    // Comparing the whole list of messages also shows that the permitted opening above raised
    // none.
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("对不起，您的账号操作权限不足，请联系系统管理员！")});
}

TEST_F(Branch, OrganisationsOwnBranchCanBeNeitherModifiedNorDeleted) {
    TDepartmentListForm& w = open();
    struct Case {
        QString code;
        void (TDepartmentListForm::*click)();
        QString message;
    };
    // The first two cases have no selection and the last two select the built-in branch. Each pair
    // goes through both handlers, because each has its own wording.
    const Case cases[] = {
        {"", &TDepartmentListForm::btnModifyClick, QStringLiteral("对不起，请先选中需要修改的部门记录！")},
        {"", &TDepartmentListForm::btnDeleteClick, QStringLiteral("对不起，请先选中需要删除的部门编码记录！")},
        {"00", &TDepartmentListForm::btnModifyClick,
         QStringLiteral("对不起，单位本级为系统内置的部门代码，不用进行编辑！")},
        {"00", &TDepartmentListForm::btnDeleteClick,
         QStringLiteral("对不起，单位本级为系统内置的部门代码，不能删除！")},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of one proves this click raised a notice and
        // nothing after it.
        messages.shown.clear();
        select(w, c.code);
        (w.*c.click)();  // an editor or a question would wait here for an answer nobody gives
        ASSERT_EQ(messages.shown.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].caption, kNotice);
        EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    }
    // stored() sorts by code, which puts 00 first.
    EXPECT_EQ(stored().first(), QStringLiteral("00|单位本级"));
    EXPECT_EQ(rows(w), stored());
}

TEST_F(Branch, OtherBranchesCanBeModifiedAndDeleted) {
    TDepartmentListForm& w = open();
    ASSERT_TRUE(change(w, "01", "01", QStringLiteral("一号店")));
    select(w, "01");
    // Queued before the click, because the question is asked and answered while the handler runs.
    // The count of one below also shows that the name change before it raised no message.
    messages.answers = {Answer::Ok};
    w.btnDeleteClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("是否确认删除当前选中的部门编码记录？"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("删除确认"));
    EXPECT_EQ(messages.shown[0].icon, Icon::Question);
    EXPECT_EQ(messages.shown[0].buttons, Messages::Buttons::OkCancel);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("00|单位本级"), QStringLiteral("02|二店")}));
    EXPECT_EQ(rows(w), stored());
}

TEST_F(Branch, NewBranchIsStoredAndAppendedWithAFreeCodeOnly) {
    TDepartmentListForm& w = open();
    // A new record opens in mode 1 with empty fields, whereas a modification opens in mode 2 with
    // the row's values. The length limits checked here matter further down: " 4" just fits the two
    // characters and is trimmed only when saved.
    ASSERT_TRUE(enter(w, &TDepartmentListForm::btnAddClick, "03", QStringLiteral("三店"), [](TEditDepartmentForm& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("分店记录编辑"));
        EXPECT_EQ(e.mode, 1);
        EXPECT_TRUE(e.edtDepartId->text().isEmpty() && e.edtDepartName->text().isEmpty());
        EXPECT_EQ(e.edtDepartId->maxLength(), 2);
        EXPECT_EQ(e.edtDepartName->maxLength(), 32);
    }));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(rows(w).last(), QStringLiteral("03|三店"));
    // The code is trimmed; a name may be left empty.
    ASSERT_TRUE(add(w, " 4", ""));
    EXPECT_EQ(rows(w).last(), QStringLiteral("4|"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("00|单位本级"), QStringLiteral("01|一店"),
                                     QStringLiteral("02|二店"), QStringLiteral("03|三店"), QStringLiteral("4|")}));

    struct Case {
        QString code, message, caption;
    };
    // Two blanks fit the field but trim to nothing, so they are treated as a missing code and get
    // a notice. A taken code is an error instead, and 00 counts as taken like the others.
    const Case refused[] = {
        {"  ", QStringLiteral("必须输入合适的分店代码（两位字符），请重新输入！"), kNotice},
        {"02", kCodeTaken, kError},
        {"00", kCodeTaken, kError},
    };
    // Taken after the two accepted additions, so the comparison at the end covers the refused ones
    // alone.
    const QStringList before = stored();
    for (const Case& c : refused) {
        messages.shown.clear();
        EXPECT_FALSE(add(w, c.code, QStringLiteral("重复")));
        ASSERT_EQ(messages.shown.size(), 1u) << c.code.toStdString();
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].caption, c.caption);
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(rows(w).size(), before.size());
}

TEST_F(Branch, CodeChangeToACodeInUseIsRefusedWhileANameOnlyChangeSkipsTheTest) {
    // Inserted before open() so that the list reads it. The lower-case letters are needed for the
    // change of case tried below.
    sql("insert into OperatorClass(DepartId,DepartName) values('ab','甲店')");
    TDepartmentListForm& w = open();
    EXPECT_FALSE(change(w, "02", "01", QStringLiteral("二店")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kNewCodeTaken);
    EXPECT_EQ(messages.shown[0].caption, kError);
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);

    // The kept code is in use by the row itself: tested, it would be refused too.
    messages.shown.clear();
    ASSERT_TRUE(change(w, "02", "02", QStringLiteral("二号店")));
    // The same code in other letters is the same key to the database, not a new code.
    ASSERT_TRUE(change(w, "ab", "AB", QStringLiteral("甲店")));
    EXPECT_TRUE(messages.shown.empty());
    // 02 has its new name because the refused move to 01 left the row in place for the second
    // attempt. AB appears in capitals: the new spelling is written even though it does not count
    // as a new code.
    const QStringList expected{QStringLiteral("00|单位本级"), QStringLiteral("01|一店"), QStringLiteral("02|二号店"),
                               QStringLiteral("AB|甲店")};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(rows(w), expected);
}

TEST_F(Branch, CodeChangeToAFreeCodeMovesTheRowButNotItsOperators) {
    quorvel::testing::addOperator(admin, "op1", QStringLiteral("店员").toStdString(), "02", "pw-op1");
    // Sets both the code and the name of the operator's branch, so there is a reference to 02 that
    // the move to 05 could disturb.
    sql("update Operator set DepartId='02',DepartName='二店' where OperatorId='op1'");
    TDepartmentListForm& w = open();
    select(w, "02");
    ASSERT_TRUE(
        enter(w, &TDepartmentListForm::btnModifyClick, "05", QStringLiteral("五店"), [](TEditDepartmentForm& e) {
            EXPECT_EQ(e.mode, 2);
            EXPECT_EQ(e.edtDepartId->text(), "02");
            EXPECT_EQ(e.edtDepartName->text(), QStringLiteral("二店"));
            // The old code is kept apart from the edit field, since the field is about to be
            // overwritten with 05 and the stored row can still be found only under 02.
            EXPECT_EQ(e.OldDepartId, "02");
        }));
    EXPECT_EQ(stored(),
              (QStringList{QStringLiteral("00|单位本级"), QStringLiteral("01|一店"), QStringLiteral("05|五店")}));
    EXPECT_TRUE(rows(w).contains(QStringLiteral("05|五店")));
    EXPECT_FALSE(rows(w).contains(QStringLiteral("02|二店")));
    // The operator still points to 02, a code that no branch has after the move. A change that
    // carries operators along would have to alter this expectation.
    EXPECT_EQ(read("select DepartId from Operator where OperatorId='op1'"), QStringList{"02"});
}

TEST_F(Branch, BranchDeletedByAnotherDeskMeanwhileIsNotWrittenBack) {
    TDepartmentListForm& w = open();
    // Deleted behind the list's back: the row is still on screen and can be selected, but the
    // table no longer has it.
    sql("delete from OperatorClass where DepartId='02'");
    // The code stays the same, so the test for a taken code is skipped and the missing row comes
    // to light in the save itself. The table check at the end shows that the save did not insert
    // it again.
    EXPECT_FALSE(change(w, "02", "02", QStringLiteral("二号店")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，正在编辑的记录被其他操作员删除，无法保存！"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("冲突提示"));
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("00|单位本级"), QStringLiteral("01|一店")}));
}

TEST_F(Branch, UnreachableTableIsReportedAsSuchNotAsAConflict) {
    TDepartmentListForm& w = open();
    // Dropped after open(), so the list still offers rows to change. The addition involves the
    // code test and the name-only change does not, which covers both ways into the table; neither
    // may be reported as a deleted record.
    sql("drop table OperatorClass");
    EXPECT_FALSE(add(w, "03", QStringLiteral("三店")));
    EXPECT_FALSE(change(w, "01", "01", QStringLiteral("一号店")));
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto& shown : messages.shown) {
        EXPECT_EQ(shown.text, kAccessFailed);
        EXPECT_EQ(shown.caption, kError);
        EXPECT_EQ(shown.icon, Icon::Error);
    }
}

TEST_F(Branch, DeletingABranchWithOperatorsLeavesThemTheDeletedCode) {
    quorvel::testing::addOperator(admin, "op1", QStringLiteral("店员").toStdString(), "02", "pw-op1");
    sql("update Operator set DepartId='01',DepartName='一店' where OperatorId='op1'");
    TDepartmentListForm& w = open();
    select(w, "01");
    // The cancelled question must leave table and list alone. The current row is kept as well,
    // which is why the second click needs no new selection.
    messages.answers = {Answer::Cancel};
    w.btnDeleteClick();
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(rows(w).size(), 3);

    messages.answers = {Answer::Ok};
    w.btnDeleteClick();
    // Two clicks gave two questions and nothing else, so the operators of the branch neither block
    // the deletion nor add a warning.
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("00|单位本级"), QStringLiteral("02|二店")}));
    EXPECT_EQ(rows(w), stored());
    EXPECT_EQ(read("select DepartId,DepartName from Operator where OperatorId='op1'"),
              QStringList{QStringLiteral("01|一店")});
}

TEST_F(Branch, FailedDeleteIsReportedAndTheRowStays) {
    TDepartmentListForm& w = open();
    sql("drop table OperatorClass");
    select(w, "01");
    messages.answers = {Answer::Ok};
    w.btnDeleteClick();
    // The first message is the confirmation and the second the failure. The row leaves the list
    // only after a successful delete, so three remain.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("对不起，删除选中的部门记录失败！"));
    EXPECT_EQ(messages.shown[1].caption, kError);
    EXPECT_EQ(messages.shown[1].icon, Icon::Error);
    EXPECT_EQ(rows(w).size(), 3);
}

TEST_F(Branch, QuotesInCodeAndNameAreStoredIntact) {
    TDepartmentListForm& w = open();
    // The quotes have to survive the insert as data. The next name contains text that would turn
    // into a condition if it were pasted into the statement unquoted.
    ASSERT_TRUE(add(w, "O'", QStringLiteral("O'Neil's店")));
    // The code test of a changed code and the update's condition quote the codes too.
    ASSERT_TRUE(change(w, "O'", "'1", QStringLiteral("x' or '1'='1")));
    // Being refused proves that the code test really finds the stored '1; a badly quoted lookup
    // would miss it or fail with another message.
    EXPECT_FALSE(change(w, "01", "'1", QStringLiteral("一店")));
    EXPECT_EQ(messages.shown.back().text, kNewCodeTaken);
    // The quote sorts ahead of the digits in this database, so the new code comes before 00.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("'1|x' or '1'='1"), QStringLiteral("00|单位本级"),
                                     QStringLiteral("01|一店"), QStringLiteral("02|二店")}));
    // The delete must match this one code and leave the other three branches in place.
    select(w, "'1");
    messages.answers = {Answer::Ok};
    w.btnDeleteClick();
    EXPECT_EQ(stored(),
              (QStringList{QStringLiteral("00|单位本级"), QStringLiteral("01|一店"), QStringLiteral("02|二店")}));
}

}  // namespace
