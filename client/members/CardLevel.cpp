/*
 * Lists the card levels in a grid and lets the operator add, change and delete them, writing an
 * audit row with every change. FormShow loads LevelList and fills the grid from it; from then on
 * each successful write updates both, because row numbers are used directly as list indexes.
 * btn1Click and btn2Click choose through mode whether btn4Click inserts or updates. Database work
 * comes first and the list and grid follow after it succeeds, so a failed write leaves the window
 * as it was.
 */
#include "members/CardLevel.h"

#include "app/ColumnLengths.h"
#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/AuditRow.h"
#include "data/QuotedStr.h"
#include "data/RunInTransaction.h"
#include "app/StringGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmCardLevel, 13);

namespace {

const QString kNotice = QStringLiteral("操作提示");
const QString kError = QStringLiteral("错误信息");
const QString kAuditArea = QStringLiteral("会员等级管理");

// Shared by insert and update, so that their audit texts differ in nothing but the leading action
// word.
QString AuditDetail(const QString& action, const QString& name, int points) {
    return action + QStringLiteral("会员等级（名称") + name + QStringLiteral("：所得积分") + QString::number(points);
}

}  // namespace

TfrmCardLevel::TfrmCardLevel(QWidget* owner) : Tmain(owner) { Build(); }

TfrmCardLevel::TfrmCardLevel(QWidget* owner, QWidget* parent) : Tmain(owner, parent) { Build(); }

void TfrmCardLevel::Build() {
    setWindowTitle(QStringLiteral("会员等级"));
    auto* group = new QGroupBox(QStringLiteral("增加/修改等级"), this);
    group->setObjectName("grp1");
    edtLevelName = new QLineEdit(group);
    edtLevelName->setObjectName("edtLevelName");
    edtGetPoint = new QLineEdit(group);
    edtGetPoint->setObjectName("edtGetPoint");
    mmo1 = new QPlainTextEdit(group);
    mmo1->setObjectName("mmo1");
    mmo1->setMaximumHeight(70);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("等级名称："), edtLevelName);
    form->addRow(QStringLiteral("所得积分："), edtGetPoint);
    form->addRow(QStringLiteral("备注："), mmo1);

    auto* buttons = new QHBoxLayout;
    // Pairs the address of each button member with its object name, so one loop can create the
    // button and store it in the right member. The captions run in the same order: index 2 creates
    // btn3 with the delete caption. Inserting an entry in one array means inserting it at the same
    // place in the other, and adjusting the loop's bound.
    const std::pair<QPushButton**, const char*> named[] = {
        {&btn1, "btn1"}, {&btn2, "btn2"}, {&btn3, "btn3"}, {&btn4, "btn4"}};
    const QString captions[] = {QStringLiteral("新  增"), QStringLiteral("修  改"), QStringLiteral("删  除"),
                                QStringLiteral("保  存")};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(captions[i], this);
        button->setObjectName(named[i].second);
        button->setFlat(true);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        *named[i].first = button;
    }
    buttons->addStretch();

    rzstrngrd1 = NewStringGrid(this, "rzstrngrd1",
                               {{QStringLiteral("编号"), 55},
                                {QStringLiteral("等级名称"), 150},
                                {QStringLiteral("所得积分"), 105},
                                {QStringLiteral("备注"), 270}});
    // Gives the other methods a list to ask before FormShow has run; they use LevelList without a
    // null check.
    LevelList = std::make_unique<TCardLevelList>();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addWidget(rzstrngrd1, 1);

    connect(btn1, &QPushButton::clicked, this, &TfrmCardLevel::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmCardLevel::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmCardLevel::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TfrmCardLevel::btn4Click);
}

void TfrmCardLevel::FormShow() {
    LimitToColumns(frmMain->dba, "CardLevel", {{edtLevelName, "LevelName"}});
    // Each showing starts in insert mode with blank edits, whatever was left half typed the last
    // time.
    btn1Click();
    LevelList = TCardLevelList::ReadFromDB(frmMain->dba, {}, "Id");
    if (!LevelList) {
        // An empty window rather than a stale one; every later step finds no rows.
        LevelList = std::make_unique<TCardLevelList>();
        Messages::show(this, QStringLiteral("对不起，读取会员等级失败，请稍后再试！"), kError, Messages::Icon::Error);
    }
    // The rows have to exist before WriteRow fills them. After a failed read the count is 0 and
    // the loop does not run.
    SetDataRowCount(rzstrngrd1, LevelList->Count());
    for (int i = 0; i < LevelList->Count(); ++i) WriteRow(i, *LevelList->Get(i));
}

void TfrmCardLevel::WriteRow(int row, const TCardLevel& level) {
    SetRowTexts(
        rzstrngrd1, row,
        {QString::number(level.f_Id()), level.f_LevelName(), QString::number(level.f_GetPoint()), level.f_Remark()});
}

// Besides answering the button, this is the common reset: FormShow, InsertLevel and UpdateLevel
// call it to return to the state for a new level.
void TfrmCardLevel::btn1Click() {
    edtLevelName->clear();
    edtGetPoint->clear();
    mmo1->clear();
    mode = 1;
}

void TfrmCardLevel::btn2Click() {
    const int row = rzstrngrd1->currentRow();
    // WriteRow puts the Id into column 0 of every level's row, so an empty cell there means that
    // no level is selected.
    if (CellText(rzstrngrd1, row, 0).isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，请先选中需要修改的会员等级记录！"), kNotice,
                       Messages::Icon::Information);
        return;
    }
    // Set after the selection check, so a refused press leaves the mode and the typed text alone.
    // The edits are filled from the grid's cells, which WriteRow keeps equal to the list.
    mode = 2;
    edtLevelName->setText(CellText(rzstrngrd1, row, 1));
    edtGetPoint->setText(CellText(rzstrngrd1, row, 2));
    mmo1->setPlainText(CellText(rzstrngrd1, row, 3));
}

void TfrmCardLevel::btn4Click() {
    if (edtLevelName->text().trimmed().isEmpty() || edtGetPoint->text().trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，数据根据说明请填写完整！"), kNotice, Messages::Icon::Information);
        return;
    }
    bool parsed = false;
    // Base 10 takes whole numbers within the range of int. "12a", "1.5" and "3000000000" all fail
    // to parse, become -1 and are refused together with negative entries; "0" is accepted.
    int points = edtGetPoint->text().trimmed().toInt(&parsed, 10);
    if (!parsed) points = -1;
    if (points < 0) {
        Messages::show(this, QStringLiteral("所得积分无效，请重新填写！"), kNotice, Messages::Icon::Information);
        return;
    }
    // mode was set by the last reset or by btn2Click. Selecting another row does not change it, so
    // a click in the grid alone never turns an insert into an update.
    if (mode == 1)
        InsertLevel(edtLevelName->text(), points);
    else
        UpdateLevel(edtLevelName->text(), points);
}

void TfrmCardLevel::InsertLevel(const QString& name, int points) {
    TDBAccessor& dba = frmMain->dba;
    QVariant id;
    // The Id is needed before the row can be built. If none can be had, nothing has been written
    // yet and the edits keep their text for another attempt.
    if (!dba.GenerateId("CardLevel", "Id", "A", id)) {
        Messages::show(this, QStringLiteral("对不起，生成等级编号失败，请稍候再试！"), kNotice, Messages::Icon::Error);
        return;
    }
    auto level = std::make_unique<TCardLevel>();
    level->set_f_Id(id.toInt());
    level->set_f_LevelName(name);
    level->set_f_GetPoint(points);
    level->set_f_Remark(mmo1->toPlainText());
    // The level and its audit row share one transaction. The && skips the audit statement when the
    // insert fails, and Outcome turns the combined result into the error that is tested below.
    const TCallError failure = RunInTransaction(dba, [&] {
        return Outcome(dba, level->InsertToDB(dba) && dba.ExecuteCommand(AuditRowStatement(
                                                          *frmMain->a_Operator, kAuditArea, 1,
                                                          AuditDetail(QStringLiteral("新增"), name, points))));
    });
    if (!failure.ok()) {
        Messages::show(this,
                       QStringLiteral("对不起，增加会员等级失败，请检查数据的有效性！Error=") +
                           QString::number(failure.code) + "-" + failure.text,
                       kError, Messages::Icon::Information);
        return;
    }
    // Taken before the move, which leaves the level pointer empty. The reference relies on the
    // list keeping this same object rather than a copy of it.
    const TCardLevel& added = *level;
    LevelList->add(std::move(level));
    // The new level is last in the list, so it gets the last row: with three levels before, the
    // count becomes 4 and row 3 is written.
    SetDataRowCount(rzstrngrd1, LevelList->Count());
    WriteRow(LevelList->Count() - 1, added);
    btn1Click();
}

void TfrmCardLevel::UpdateLevel(const QString& name, int points) {
    // The level of the row current now, whichever row was current when 修  改 was pressed.
    const int row = rzstrngrd1->currentRow();
    TCardLevel* level = LevelList->Get(row);
    // Get yields null when the current row has no level behind it, for instance when no row is
    // current.
    if (!level) {
        Messages::show(this, QStringLiteral("对不起，请先选中需要修改的会员等级记录！"), kNotice,
                       Messages::Icon::Information);
        return;
    }
    // The edits go into a copy, so if the write fails the level in the list still matches its grid
    // row and the database.
    TCardLevel changed;
    level->CloneTo(changed);
    changed.set_f_LevelName(name);
    changed.set_f_GetPoint(points);
    changed.set_f_Remark(mmo1->toPlainText());
    TDBAccessor& dba = frmMain->dba;
    const TCallError failure = RunInTransaction(dba, [&] {
        return Outcome(dba,
                       changed.UpdateToDB(dba, "Id=" + QString::number(changed.f_Id()) + " ") &&
                           dba.ExecuteCommand(AuditRowStatement(*frmMain->a_Operator, kAuditArea, 3,
                                                                AuditDetail(QStringLiteral("编辑"), name, points))));
    });
    if (!failure.ok()) {
        Messages::show(this, QStringLiteral("对不起，将会员等级记录更新到数据库时发生异常，未能正确写入，请稍后重试！"),
                       kError, Messages::Icon::Information);
        return;
    }
    // The list keeps what the database holds only once the write has succeeded.
    changed.CloneTo(*level);
    WriteRow(row, *level);
    // Leaves update mode. A second press of the save button then meets empty edits and is turned
    // away instead of repeating the write.
    btn1Click();
}

void TfrmCardLevel::btn3Click() {
    const int row = rzstrngrd1->currentRow();
    const QString id = CellText(rzstrngrd1, row, 0);
    if (id.isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，请先选中需要删除的会员等级记录！"), kNotice,
                       Messages::Icon::Information);
        return;
    }
    TDBAccessor& dba = frmMain->dba;
    QString members;
    // Members refer to their level through LevelId, so a level in use must stay. The count arrives
    // as text: "0" lets the deletion go on, "3" stops it. This comes before the confirmation, so
    // the operator is not asked about a deletion that would be refused anyway.
    if (!dba.ExecuteSql("select count(*) from Employee where LevelId=" + QuotedStr(id), &members)) {
        Messages::show(this, QStringLiteral("对不起，访问远程数据库时发生异常，请稍后再试！"), kError,
                       Messages::Icon::Error);
        return;
    }
    if (members.toInt() >= 1) {
        Messages::show(this, QStringLiteral("对不起，在您指定要删除的会员等级下已经存在会员记录，不能删除该等级！"),
                       kNotice, Messages::Icon::Information);
        return;
    }
    if (Messages::show(this, QStringLiteral("是否确认删除当前选中的会员等级记录？"), QStringLiteral("删除确认"),
                       Messages::Icon::Question, Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    const TCardLevel* level = LevelList->Get(row);
    // Put together before the deletion, while the grid row still holds the name and points to be
    // recorded.
    const QString detail = QStringLiteral("删除会员等级（ID：") + id + QStringLiteral("名称：") +
                           CellText(rzstrngrd1, row, 1) + QStringLiteral("所得积分：") + CellText(rzstrngrd1, row, 2);
    const TCallError failure = RunInTransaction(dba, [&] {
        return Outcome(dba, TCardLevel::DeleteFromDB(dba, "Id=" + QString::number(level->f_Id())) &&
                                dba.ExecuteCommand(AuditRowStatement(*frmMain->a_Operator, kAuditArea, 2, detail)));
    });
    if (!failure.ok()) {
        Messages::show(this, QStringLiteral("对不起，删除会员等级失败，请稍后再试！"), kError, Messages::Icon::Error);
        return;
    }
    // List and grid lose the same index, which keeps later rows matched: after deleting row 1 of
    // three, the former row 2 is row 1 in both. When the last level goes, the grid is instead set
    // to zero data rows through the call FormShow uses for an empty list.
    LevelList->Delete(row);
    if (LevelList->Count() > 0)
        rzstrngrd1->removeRow(row);
    else
        SetDataRowCount(rzstrngrd1, 0);
}
