/*
 * Loads the meetings into a list view and writes additions, changes and deletions back to the
 * database. ShowMeeting replaces MeetingList and the rows of lv1 together, which lets the button
 * handlers use a row's position as an index into the list. Adding and changing go through a modal
 * editor and reload everything after a successful write, whereas deleting drops the entry and its
 * row in place. Reads and writes use frmMain->dba, so frmMain must exist before any of them runs.
 */
#include "desk/Meeting.h"

#include "app/FormRegistry.h"
#include "app/ListView.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/DateFormats.h"
#include "desk/EdtMeeting.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmMeeting, 0);

// MeetingList starts as an empty list, not as null, because the handlers use it without a null
// check.
TfrmMeeting::TfrmMeeting(QWidget* parent) : QDialog(parent), MeetingList(std::make_unique<TMeetingList>()) {
    setObjectName("frmMeeting");
    setWindowTitle(QStringLiteral("场次管理"));

    lv1 = NewListView(
        this, "lv1",
        {QStringLiteral("编号"), QStringLiteral("场次名称"), QStringLiteral("开始时间"), QStringLiteral("结束时间")});
    lv1->setColumnWidth(0, 70);
    lv1->setColumnWidth(1, 200);
    lv1->setColumnWidth(2, 100);
    lv1->header()->setStretchLastSection(true);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumWidth(90);
        return b;
    };
    btn8 = button("btn8", QStringLiteral("新 增"));
    btn9 = button("btn9", QStringLiteral("修 改"));
    btn10 = button("btn10", QStringLiteral("删 除"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    buttons->addWidget(btn8);
    buttons->addWidget(btn9);
    buttons->addWidget(btn10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(lv1);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(btn8, &QPushButton::clicked, this, &TfrmMeeting::btn8Click);
    connect(btn9, &QPushButton::clicked, this, &TfrmMeeting::btn9Click);
    connect(btn10, &QPushButton::clicked, this, &TfrmMeeting::btn10Click);
    new LoadOnShow(this, [this] { FormShow(); });
}

void TfrmMeeting::FormShow() { ShowMeeting(); }

void TfrmMeeting::ShowMeeting() {
    // The rows go before the read, so a failed read leaves both the view and the list empty
    // instead of old rows beside a new list.
    lv1->clear();
    // A null result means that the read failed; a table without meetings gives a list whose
    // Count() is 0 and shows no message.
    MeetingList = TMeetingList::ReadFromDB(frmMain->dba, {}, QStringLiteral("Id"));
    if (!MeetingList) {
        // Nothing to show: an empty list keeps the buttons working on no rows.
        MeetingList = std::make_unique<TMeetingList>();
        Messages::show(this, QStringLiteral("对不起，读取场次列表失败，请稍后再试！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
        return;
    }
    const QIcon picture(QStringLiteral(":/toolbar/cardsign.png"));
    for (int i = 0; i < MeetingList->Count(); ++i) {
        const TMeeting& meeting = *MeetingList->Get(i);
        // Passing lv1 to the constructor appends the item at the end and makes the tree its owner,
        // so item i lines up with entry i.
        auto* item = new QTreeWidgetItem(lv1, {QString::number(meeting.f_ID()), meeting.f_Title(),
                                               meeting.f_BeginTime().toString(DateFormats::LongTime),
                                               meeting.f_EndTime().toString(DateFormats::LongTime)});
        item->setIcon(0, picture);
    }
}

int TfrmMeeting::SelectedIndex() const {
    // The first selected item decides the result: with the third row selected this returns 2,
    // which is also its index in MeetingList.
    const auto selected = lv1->selectedItems();
    return selected.isEmpty() ? -1 : lv1->indexOfTopLevelItem(selected.first());
}

void TfrmMeeting::btn8Click() {
    Tfrm_EdtMeeting editor(this);
    editor.Mode = Tfrm_EdtMeeting::ModeNew;
    // The editor only borrows the list. ShowMeeting, which frees it, must not run until exec() has
    // returned.
    editor.MeetingList = MeetingList.get();
    editor.exec();
    // Execute, not the return value of exec(), tells whether the input is to be written.
    if (!editor.Execute) return;
    // No Id is set on the new record; the reload after the insert fetches the row with the Id it
    // has in the database.
    TMeeting meeting;
    meeting.set_f_Title(editor.Title);
    meeting.set_f_BeginTime(editor.BeginTime);
    meeting.set_f_EndTime(editor.EndTime);
    if (!meeting.InsertToDB(frmMain->dba)) {
        Messages::show(this, QStringLiteral("对不起，将场次记录写入数据库时发生异常，未能正确写入，请稍后重试！"),
                       QStringLiteral("错误"), Messages::Icon::Error);
        return;
    }
    ShowMeeting();
}

void TfrmMeeting::btn9Click() {
    const int index = SelectedIndex();
    if (index < 0) {
        Messages::show(this, QStringLiteral("对不起，请先选中需要修改的记录！"), QStringLiteral("操作提示"),
                       Messages::Icon::Error);
        return;
    }
    // This reference points into MeetingList and dies when ShowMeeting replaces the list, so its
    // Id has to be used before the reload.
    const TMeeting& meeting = *MeetingList->Get(index);
    Tfrm_EdtMeeting editor(this);
    editor.Mode = Tfrm_EdtMeeting::ModeChange;
    editor.MeetingList = MeetingList.get();
    // The present values must be in the editor before exec(), as they are what the user starts
    // from.
    editor.Title = meeting.f_Title();
    editor.BeginTime = meeting.f_BeginTime();
    editor.EndTime = meeting.f_EndTime();
    editor.exec();
    if (!editor.Execute) return;
    // Only the edited columns travel; a failed write leaves the loaded list as it was.
    TMeeting changed;
    changed.set_f_Title(editor.Title);
    changed.set_f_BeginTime(editor.BeginTime);
    changed.set_f_EndTime(editor.EndTime);
    // The condition limits the update to the selected meeting: for Id 7 it reads "Id=7 ".
    if (!changed.UpdateToDB(frmMain->dba, "Id=" + QString::number(meeting.f_ID()) + " ")) {
        Messages::show(this, QStringLiteral("对不起，将场次记录更新到数据库时发生异常，未能正确写入，请稍后重试！"),
                       QStringLiteral("错误"), Messages::Icon::Error);
        return;
    }
    ShowMeeting();
}

void TfrmMeeting::btn10Click() {
    const int index = SelectedIndex();
    if (index < 0) {
        Messages::show(this, QStringLiteral("对不起，请先选中需要删除的记录！"), QStringLiteral("操作提示"),
                       Messages::Icon::Error);
        return;
    }
    // Any answer other than Ok leaves the database, the list and the view untouched.
    if (Messages::show(this, QStringLiteral("确定删除该场次信息吗？"), QStringLiteral("提示"), Messages::Icon::Question,
                       Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    // The row's position finds the entry, but the database is addressed by Id, since positions
    // shift with each deletion.
    const int id = MeetingList->Get(index)->f_ID();
    if (!TMeetingList::DeleteFromDB(frmMain->dba, "id=" + QString::number(id) + " ")) {
        Messages::show(this, QStringLiteral("对不起，从数据库删除失败，本次操作无效！"), QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        return;
    }
    // Entry and row go only once the database has deleted the record, and both must go: after
    // removing index 1 of three, the former index 2 is index 1 in both.
    MeetingList->Delete(index);
    // takeTopLevelItem detaches the item and passes ownership to the caller, hence the delete.
    delete lv1->takeTopLevelItem(index);
}
