/*
 * Lets the operator enter one meeting's title with its start and end times, and hands the result
 * back through public fields. FormShow resets Execute and loads the edits according to Mode;
 * saving stores the entries, tests the title against the caller's list, and only then sets Execute
 * and accepts. The title and times may already hold refused input when the dialog is cancelled, so
 * they count only when Execute is true.
 */
#include "desk/EdtMeeting.h"

#include "app/ColumnLengths.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/DateFormats.h"
#include "data/DeskClock.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_EdtMeeting::Tfrm_EdtMeeting(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_EdtMeeting");
    setWindowTitle(QStringLiteral("编辑场次信息"));
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName("edtTitle");
    // Only the time of day counts; the date the value carries is kept as it came.
    auto picker = [this](const char* name) {
        auto* edit = new QDateTimeEdit(this);
        edit->setObjectName(name);
        edit->setDisplayFormat(DateFormats::LongTime);
        return edit;
    };
    dtp1 = picker("dtp1");
    dtp2 = picker("dtp2");
    auto* form = new QFormLayout;
    form->setVerticalSpacing(12);
    form->addRow(QStringLiteral("场次名称："), edtTitle);
    form->addRow(QStringLiteral("开始时间："), dtp1);
    form->addRow(QStringLiteral("结束时间："), dtp2);

    btn3 = new QPushButton(QStringLiteral("保 存"), this);
    btn3->setObjectName("btn3");
    // As the default button, it lets Enter in the title field save.
    btn3->setDefault(true);
    btn4 = new QPushButton(QStringLiteral("取  消"), this);
    btn4->setObjectName("btn4");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn3);
    buttons->addWidget(btn4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(340, 200);

    connect(btn3, &QPushButton::clicked, this, &Tfrm_EdtMeeting::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &Tfrm_EdtMeeting::btn4Click);
    new LoadOnShow(this, [this] { FormShow(); });
}

void Tfrm_EdtMeeting::FormShow() {
    // Clearing the flag on showing means that closing the dialog by any way other than a
    // successful save leaves it false.
    Execute = false;
    LimitToColumns(frmMain->dba, "Meeting", {{edtTitle, "Title"}});
    if (Mode == ModeNew) {
        // One clock reading serves both pickers, so a new meeting starts with equal start and end
        // times.
        const QDateTime now = DeskClock::Now();
        edtTitle->clear();
        dtp1->setDateTime(now);
        dtp2->setDateTime(now);
    } else {
        // The title is remembered before editing, because btn3Click overwrites Title even when it
        // then refuses it. Later attempts still compare with the title the dialog was opened with.
        OldTitle = Title;
        edtTitle->setText(Title);
        dtp1->setDateTime(BeginTime);
        dtp2->setDateTime(EndTime);
    }
    edtTitle->setFocus();
}

// Matches whole titles exactly, including letter case; the caller passes the title already
// trimmed.
bool Tfrm_EdtMeeting::TitleTaken(const QString& title) const {
    if (!MeetingList) return false;
    for (int i = 0; i < MeetingList->Count(); ++i)
        if (MeetingList->Get(i)->f_Title() == title) return true;
    return false;
}

void Tfrm_EdtMeeting::btn3Click() {
    const QString title = edtTitle->text().trimmed();
    if (title.isEmpty()) {
        Messages::show(this, QStringLiteral("场次名称不能为空，请重新输入！"), QStringLiteral("操作提示"),
                       Messages::Icon::Information);
        return;
    }
    Title = title;
    BeginTime = dtp1->dateTime();
    EndTime = dtp2->dateTime();
    // A change that keeps its own title is not a duplicate of itself.
    const bool test = Mode == ModeNew || Title != OldTitle;
    // Changing "A" to "B" is refused if "B" is in the list; saving "A" again goes through without
    // a search.
    if (test && TitleTaken(Title)) {
        Messages::show(this, QStringLiteral("输入的场次名称已经存在，请重新输入！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
        return;
    }
    // Set before accept, so the flag is already true when the caller's exec returns.
    Execute = true;
    accept();
}

void Tfrm_EdtMeeting::btn4Click() {
    Execute = false;
    reject();
}
