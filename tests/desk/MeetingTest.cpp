// The meeting list and its editor against the real server: the list is the
// day's sequence in Id order, titles are unique, every write says when it fails.
#include "DeskFixture.h"
#include "WireClient.h"

#include "app/LoginForm.h"
#include "desk/EdtMeeting.h"
#include "desk/Meeting.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <optional>

namespace {

using Messages::Icon;
using quorvel::testing::WireClient;

// Works the meeting list through its buttons, with the editor answered from a handler, and
// compares two lists of the same format: `rows()` from the view and `stored()` from the table.
// `open()` has to come before anything that touches `dialog`; a test that needs the table missing
// at the first read drops it before that call. `messages.shown` grows through a test unless
// cleared, so an expected count includes the earlier messages.
const QString kDuplicate = QStringLiteral("输入的场次名称已经存在，请重新输入！");
const QString kEmptyTitle = QStringLiteral("场次名称不能为空，请重新输入！");

struct Times {
    QTime begin;
    QTime end;
};

class MeetingDialog : public DeskTest {
protected:
    void signOn() { ASSERT_TRUE(startDesk()); }

    // Signs on and shows the list (showing reads it).
    void open() {
        signOn();
        dialog = std::make_unique<TfrmMeeting>();
        dialog->show();
        QCoreApplication::processEvents();  // the read queued by the showing
    }

    // Each row of the list view as "ID|title|start|end".
    QStringList rows() const {
        // Joined in the same way as `stored()`, so that the view and the table can be compared
        // directly.
        QStringList all;
        for (int i = 0; i < dialog->lv1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog->lv1->topLevelItem(i);
            all << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|');
        }
        return all;
    }

    // Each stored meeting in Id order as "ID|title|start|end", times of day only.
    QStringList stored() {
        // The order is stated here because the view is expected to follow it; without it the
        // server might return the rows in another.
        const auto reply = admin.read("select ID,Title,BeginTime,EndTime from Meeting order by ID");
        // A fatal assertion cannot be used in a function that returns a value, so a failed read is
        // reported and gives an empty list.
        EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
        QStringList all;
        for (const auto& row : reply.dataset().rows()) {
            auto text = [&](int i) { return QString::fromStdString(WireClient::text(row.values(i))); };
            // The stored times carry a date of ten characters and a blank, so the eight from index
            // 11 are the time of day: "2026-06-15 08:00:00" gives "08:00:00".
            all << QStringList{text(0), text(1), text(2).mid(11, 8), text(3).mid(11, 8)}.join('|');
        }
        return all;
    }

    // Tests look the ID up by title and do not assume its number. Quotes are doubled, since the
    // title becomes part of the statement.
    QString storedId(const QString& title) {
        return QString::fromStdString(admin.scalar(QStringLiteral("select ID from Meeting where Title=N'%1'")
                                                       .arg(QString(title).replace("'", "''"))
                                                       .toStdString()));
    }

    // The row must exist, as topLevelItem answers null past the end. Selections are not cleared
    // here; a test that changes rows in a loop does that itself.
    void select(int row) { dialog->lv1->topLevelItem(row)->setSelected(true); }

    // Opens the editor from `button` and saves what `fill` enters; `shown` sees the editor as it opened.
    // Answers whether it closed (a refused save leaves it open, and it is then cancelled).
    bool edit(void (TfrmMeeting::*button)(), const std::optional<QString>& title, const std::optional<Times>& times,
              std::function<void(Tfrm_EdtMeeting&)> shown = {}) {
        // Stays false when no editor appears at all, so a button that only shows a message counts
        // as not saved.
        bool closed = false;
        whenShown<Tfrm_EdtMeeting>([&](Tfrm_EdtMeeting& editor) {
            // Comes before any entry, so it sees the values the editor was opened with.
            if (shown) shown(editor);
            // No value leaves the field as it opened, while an empty text clears it. The
            // difference matters when only the title or only the times are changed.
            if (title) editor.edtTitle->setText(*title);
            if (times) {
                editor.dtp1->setTime(times->begin);
                editor.dtp2->setTime(times->end);
            }
            editor.btn3Click();
            // Taken before the cancel below, which closes the editor in any case and would hide a
            // refusal.
            closed = !editor.isVisible();
            if (!closed) editor.btn4Click();
        });
        (dialog.get()->*button)();
        return closed;
    }
    bool add(const QString& title, Times times = {QTime(8, 0), QTime(9, 0)}) {
        return edit(&TfrmMeeting::btn8Click, title, times);
    }

    std::unique_ptr<TfrmMeeting> dialog;
};

TEST_F(MeetingDialog, ListsTheStoredMeetingsInIdOrder) {
    open();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("场次管理"));
    const QTreeWidgetItem* header = dialog->lv1->headerItem();
    EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2), header->text(3)}),
              (QStringList{"编号", "场次名称", "开始时间", "结束时间"}));
    EXPECT_EQ(dialog->lv1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(dialog->lv1->selectionBehavior(), QAbstractItemView::SelectRows);
    const QString id = storedId(QStringLiteral("全天"));
    EXPECT_EQ(rows(), QStringList{id + QStringLiteral("|全天|00:00:00|23:59:59")});
    // The database starts with one meeting that covers the whole day, and several tests count on
    // it as row 0.
    EXPECT_EQ(rows(), stored());
    // The list object must agree with the view, since both are filled by the same reading.
    ASSERT_EQ(dialog->MeetingList->Count(), 1);
    EXPECT_EQ(dialog->MeetingList->Get(0)->f_Title(), QStringLiteral("全天"));
}

TEST_F(MeetingDialog, AddedMeetingComesLastWhateverItsTimesAndMayEndBeforeItStarts) {
    open();
    QTime openedAt;
    QString titleShown;
    ASSERT_TRUE(edit(&TfrmMeeting::btn8Click, QStringLiteral("晚场"), Times{QTime(20, 0), QTime(21, 30)},
                     [&](Tfrm_EdtMeeting& editor) {
                         titleShown = editor.edtTitle->text();
                         openedAt = editor.dtp1->time();
                     }));
    EXPECT_TRUE(titleShown.isEmpty());
    EXPECT_EQ(openedAt, QTime(10, 0));  // a new meeting starts from the clock
    // Starts before the evening meeting and ends before its own start. It is accepted and still
    // goes last, because the position comes from the Id and not from the times.
    ASSERT_TRUE(add(QStringLiteral("早场"), {QTime(6, 0, 15), QTime(5, 0)}));
    EXPECT_TRUE(messages.shown.empty());
    const QStringList expected{storedId(QStringLiteral("全天")) + QStringLiteral("|全天|00:00:00|23:59:59"),
                               storedId(QStringLiteral("晚场")) + QStringLiteral("|晚场|20:00:00|21:30:00"),
                               storedId(QStringLiteral("早场")) + QStringLiteral("|早场|06:00:15|05:00:00")};
    EXPECT_EQ(stored(), expected);
    // Compared without reopening the window, so each add must have brought the view up to date by
    // itself.
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(dialog->MeetingList->Count(), 3);
}

TEST_F(MeetingDialog, TitlesMustBePresentAndUnique) {
    open();
    // Gives the cases a second meeting: row 0 is the one the database starts with, row 1 this one.
    ASSERT_TRUE(add(QStringLiteral("午场")));
    messages.shown.clear();
    struct Case {
        const char* what;
        int row;  // the meeting changed; -1 adds
        QString title;
        QString message;  // empty: saved
        QString caption;
    };
    const QString hint = QStringLiteral("提示"), operation = QStringLiteral("操作提示");
    // The cases run in order on the same table. Keeping the own title must pass, so the duplicate
    // test has to leave out the meeting being changed; the blanks around a title are dropped
    // before it is compared and stored.
    const Case cases[] = {
        {"new with a taken title", -1, QStringLiteral("全天"), kDuplicate, hint},
        {"new, taken once trimmed", -1, QStringLiteral(" 午场 "), kDuplicate, hint},
        {"new with blanks only", -1, QStringLiteral("   "), kEmptyTitle, operation},
        {"change to another's title", 0, QStringLiteral("午场"), kDuplicate, hint},
        {"change to nothing", 1, QString(), kEmptyTitle, operation},
        {"change keeping the own title", 0, QStringLiteral("全天"), {}, {}},
        {"new with blanks around", -1, QStringLiteral("  晚场  "), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        const QStringList before = stored();
        // A selection left from the case before could otherwise make the change act on another
        // row.
        dialog->lv1->clearSelection();
        if (c.row >= 0) select(c.row);
        const bool closed = edit(c.row < 0 ? &TfrmMeeting::btn8Click : &TfrmMeeting::btn9Click, c.title,
                                 Times{QTime(10, 0), QTime(11, 0)});
        if (c.message.isEmpty()) {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(messages.shown.empty());
            // Looks for the trimmed title with the new times, which shows for a change under the
            // same title that the times were written.
            EXPECT_TRUE(stored().join('\n').contains(c.title.trimmed() + "|10:00:00|11:00:00"));
        } else {
            EXPECT_FALSE(closed);  // stays open for another try
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, c.message);
            EXPECT_EQ(messages.shown[0].caption, c.caption);
            EXPECT_EQ(messages.shown[0].icon, Icon::Information);
            // A refused save must leave every stored row as it was, not only the one being edited.
            EXPECT_EQ(stored(), before);
        }
    }
    EXPECT_EQ(rows(), stored());
}

TEST_F(MeetingDialog, ChangeNeedsASelectionAndWritesTheSelectedMeeting) {
    open();
    ASSERT_TRUE(add(QStringLiteral("午场")));
    // Nothing is selected yet, so the click ends with a message and opens no editor; that is why
    // no handler is registered.
    dialog->btn9Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，请先选中需要修改的记录！"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("操作提示"));
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);

    const QString first = storedId(QStringLiteral("全天")), second = storedId(QStringLiteral("午场"));
    select(0);
    QString shownTitle;
    Times shownTimes;
    // The editor must open with the selected meeting's own values, seconds included, and not with
    // the clock as a new one does.
    ASSERT_TRUE(edit(&TfrmMeeting::btn9Click, QStringLiteral("上午场"), Times{QTime(7, 30), QTime(11, 45, 5)},
                     [&](Tfrm_EdtMeeting& editor) {
                         shownTitle = editor.edtTitle->text();
                         shownTimes = {editor.dtp1->time(), editor.dtp2->time()};
                     }));
    EXPECT_EQ(shownTitle, QStringLiteral("全天"));
    EXPECT_EQ(shownTimes.begin, QTime(0, 0));
    EXPECT_EQ(shownTimes.end, QTime(23, 59, 59));
    // The ID stays with its row, so a change updates the record in place and keeps its position,
    // and the other meeting is untouched.
    const QStringList expected{first + QStringLiteral("|上午场|07:30:00|11:45:05"),
                               second + QStringLiteral("|午场|08:00:00|09:00:00")};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(rows(), expected);
    // Still only the message from the click without a selection: a successful change says nothing.
    EXPECT_EQ(messages.shown.size(), 1u);

    // Cancelling writes nothing.
    select(1);
    whenShown<Tfrm_EdtMeeting>([](Tfrm_EdtMeeting& editor) {
        editor.edtTitle->setText(QStringLiteral("不保存"));
        editor.btn4Click();
    });
    dialog->btn9Click();
    // The title typed before the cancel must not have reached the table.
    EXPECT_EQ(stored(), expected);
}

TEST_F(MeetingDialog, DeleteNeedsASelectionAndAsksFirst) {
    open();
    ASSERT_TRUE(add(QStringLiteral("午场")));
    // Without a selection no question is asked; the error is the only message.
    dialog->btn10Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，请先选中需要删除的记录！"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("操作提示"));
    EXPECT_EQ(messages.shown[0].icon, Icon::Error);

    const QStringList before = stored();
    select(1);
    // The first question is cancelled and the second confirmed, in the order of the two clicks.
    messages.answers = {Messages::Answer::Cancel, Messages::Answer::Ok};
    dialog->btn10Click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("确定删除该场次信息吗？"));
    EXPECT_EQ(messages.shown[1].caption, QStringLiteral("提示"));
    EXPECT_EQ(messages.shown[1].icon, Icon::Question);
    EXPECT_EQ(messages.shown[1].buttons, Messages::Buttons::OkCancel);
    // The cancelled question leaves both the table and the view as they were.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(rows(), before);

    // Nothing is selected again here, so the selection has to survive the cancelled question for
    // this click to get as far as asking.
    dialog->btn10Click();  // answered OK
    // The third message is the second question; a successful deletion adds none of its own.
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(stored(), QStringList{before[0]});
    EXPECT_EQ(rows(), QStringList{before[0]});
    ASSERT_EQ(dialog->MeetingList->Count(), 1);
    EXPECT_EQ(dialog->MeetingList->Get(0)->f_Title(), QStringLiteral("全天"));
}

TEST_F(MeetingDialog, DeletingTheFirstMeetingMovesTheOthersUpButKeepsStoredSignIns) {
    open();
    ASSERT_TRUE(add(QStringLiteral("第二场")));
    ASSERT_TRUE(add(QStringLiteral("第三场")));
    // The sign-in stores the number 2 as its meeting. It is written directly, so that the deletion
    // below is the only thing that could change it.
    ASSERT_EQ(admin.execute("insert into SignLog(CardId,number,MeetingId,shopno) values('C1',1,2,'00')").error().code(),
              0);
    select(0);
    messages.answers = {Messages::Answer::Ok};
    dialog->btn10Click();
    ASSERT_EQ(dialog->MeetingList->Count(), 2);
    // The list closes up after the deletion: what was at index 1 is now at index 0.
    EXPECT_EQ(dialog->MeetingList->Get(0)->f_Title(), QStringLiteral("第二场"));
    EXPECT_EQ(dialog->MeetingList->Get(1)->f_Title(), QStringLiteral("第三场"));
    EXPECT_EQ(rows(), stored());
    EXPECT_EQ(stored().size(), 2);
    // The stored number is not adjusted to the shorter list, so it is still 2 although only two
    // meetings remain.
    EXPECT_EQ(admin.scalar("select MeetingId from SignLog where CardId='C1'"), "2");
}

TEST_F(MeetingDialog, TitlesWithQuotesTravelIntact) {
    open();
    // Spliced in unescaped, the first quote would end the text literal and the rest would be read
    // as SQL. The two rows found afterwards show that it was stored as text.
    const QString quoted = QStringLiteral("O'Neil's 场'); delete from Meeting; --");
    ASSERT_TRUE(add(quoted));
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(stored().size(), 2);
    EXPECT_TRUE(stored()[1].contains("|" + quoted + "|"));
    // The quoted title is a title like any other for the duplicate test.
    EXPECT_FALSE(add(quoted));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kDuplicate);

    select(1);
    // Holds a single quote and a doubled one. The pair must come back as two quotes, which fails
    // if the escaping is undone once too often.
    const QString changed = QStringLiteral("张'三''场");
    // Only the title is entered; the times stay as the editor loaded them.
    ASSERT_TRUE(edit(&TfrmMeeting::btn9Click, changed, std::nullopt));
    ASSERT_EQ(stored().size(), 2);
    EXPECT_TRUE(stored()[1].contains("|" + changed + "|"));
    EXPECT_EQ(rows(), stored());
}

TEST_F(MeetingDialog, FailedWritesSayWhyAndLeaveTheViewAsItWas) {
    open();
    // This one selection has to last through the whole test, because the change and the deletion
    // below both need it and nothing selects again.
    select(0);
    const QStringList shown = rows();
    // The list is loaded; every later statement finds no table.
    ASSERT_EQ(admin.execute("drop table Meeting").error().code(), 0);
    struct Case {
        void (TfrmMeeting::*button)();
        QString message;
        QString caption;
    };
    const Case cases[] = {
        {&TfrmMeeting::btn8Click, QStringLiteral("对不起，将场次记录写入数据库时发生异常，未能正确写入，请稍后重试！"),
         QStringLiteral("错误")},
        {&TfrmMeeting::btn9Click,
         QStringLiteral("对不起，将场次记录更新到数据库时发生异常，未能正确写入，请稍后重试！"),
         QStringLiteral("错误")},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        // The editor closes even though nothing can be written. The failure is then reported once,
        // in the words that belong to adding or to changing.
        ASSERT_TRUE(edit(c.button, QStringLiteral("新名称"), Times{QTime(1, 0), QTime(2, 0)}));
        ASSERT_EQ(messages.shown.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].caption, c.caption);
        EXPECT_EQ(messages.shown[0].icon, Icon::Error);
        // The view must not show the new name, since it was never stored.
        EXPECT_EQ(rows(), shown);
    }
    messages.shown.clear();
    messages.answers = {Messages::Answer::Ok};
    dialog->btn10Click();
    // The deletion still asks first, so the failure is the second message.
    ASSERT_EQ(messages.shown.size(), 2u);  // the question, then the failure
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("对不起，从数据库删除失败，本次操作无效！"));
    EXPECT_EQ(messages.shown[1].caption, QStringLiteral("错误信息"));
    EXPECT_EQ(messages.shown[1].icon, Icon::Error);
    EXPECT_EQ(rows(), shown);
    // The meeting stays in the list object as well, in step with the view.
    EXPECT_EQ(dialog->MeetingList->Count(), 1);
}

TEST_F(MeetingDialog, UnreadableListShowsEmptyAndSaysSo) {
    // Dropped before the window opens, so it is the very first read that fails.
    ASSERT_EQ(admin.execute("drop table Meeting").error().code(), 0);
    open();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("对不起，读取场次列表失败，请稍后再试！"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(messages.shown[0].icon, Icon::Information);
    EXPECT_EQ(dialog->lv1->topLevelItemCount(), 0);
    // The list object exists and is empty, so the buttons can still be used after a failed read.
    EXPECT_EQ(dialog->MeetingList->Count(), 0);
    // With no rows there can be no selection, and the change ends with the usual message.
    dialog->btn9Click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("对不起，请先选中需要修改的记录！"));
}

TEST_F(MeetingDialog, MenuEntryOpensTheListWithoutARightsTest) {
    signOn();
    // Every one of the 31 positions is denied, so if this entry were tied to a right it would be
    // refused.
    mainWindow.a_Operator->set_f_Rights(QString(31, '0'));
    QStringList shown;
    // Collects the caption and titles while the dialog is open, as it is gone once the trigger
    // returns. Finding the stored meeting shows that the list had been read by then.
    whenShown<TfrmMeeting>([&](TfrmMeeting& opened) {
        shown << opened.windowTitle();
        for (int i = 0; i < opened.lv1->topLevelItemCount(); ++i) shown << opened.lv1->topLevelItem(i)->text(1);
        // Ends the dialog so that the trigger below can return.
        opened.reject();
    });
    QAction* entry = mainWindow.findChild<QAction*>("actmeeting");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("场次设置"));
    entry->trigger();
    EXPECT_EQ(shown, (QStringList{"场次管理", "全天"}));
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
