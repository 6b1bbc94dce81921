/*
 * Maintains the custom member fields, each of which is both a row in CustomField and a real column
 * of the Employee table. Adding a field inserts the row and adds the column; changing one updates
 * the row alone; deleting one removes both, and each of these also writes an audit row. mode tells
 * btn1Click whether the edits describe a new field (0) or an existing one (1). btn2Click sets up
 * the state for a new field and is called again after loading and after every successful save.
 */
#include "members/CustomField.h"

#include "app/ColumnLengths.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "common/SqlQuote.h"
#include "data/AuditRow.h"
#include "data/QuotedStr.h"
#include "data/RunInTransaction.h"
#include "app/StringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kAuditArea = QStringLiteral("自定义字段");
const QString kWriteFailed = QStringLiteral("对不起，写入数据库时发生异常，未能正确写入，请稍候再试！");

// The grid's names of the types; the type box says 选择 where the grid says 选择项.
QString GridTypeName(int type) {
    switch (type) {
    case 0:
        return QStringLiteral("文本");
    case 1:
        return QStringLiteral("选择项");
    case 2:
        return QStringLiteral("日期");
    default:
        return {};
    }
}

// Editable with the window colour, read-only with the button face: always both.
void SetEditable(QLineEdit* edit, bool editable) {
    edit->setEnabled(editable);
    QPalette palette = edit->palette();
    // The colour is read from the application's palette because the edit's own Base may already
    // have been replaced by an earlier call.
    palette.setColor(QPalette::Base, QApplication::palette().color(editable ? QPalette::Base : QPalette::Button));
    edit->setPalette(palette);
}

QPushButton* FlatButton(QWidget* parent, const QString& caption, const char* name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFlat(true);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in one of the
    // edits would press one of them.
    button->setAutoDefault(false);
    return button;
}

QLabel* Separator(QWidget* parent) {
    auto* bar = new QLabel("|", parent);
    QFont font = bar->font();
    font.setPointSize(18);
    bar->setFont(font);
    return bar;
}

}  // namespace

TfrmCustomField::TfrmCustomField(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmCustomField::Build() {
    setWindowTitle(QStringLiteral("添加自定义字段"));
    auto* group = new QGroupBox(QStringLiteral("新增会员表自定义字段"), this);
    group->setObjectName("grp1");
    edt1 = new QLineEdit(group);
    edt1->setObjectName("edt1");
    edt2 = new QLineEdit(group);
    edt2->setObjectName("edt2");
    edt2->setToolTip(QStringLiteral("字段的英文名称，确定之后不可修改，如C_dizhi"));
    cbb1 = new QComboBox(group);
    cbb1->setObjectName("cbb1");
    cbb1->addItems({QStringLiteral("文本"), QStringLiteral("选择"), QStringLiteral("日期")});
    cbb1->setToolTip(QStringLiteral("按需选择对应类型"));
    edt4 = new QLineEdit(group);
    edt4->setObjectName("edt4");
    edt4->setToolTip(QStringLiteral("选择项用\"|\"分隔，如：男|女"));
    btn1 = FlatButton(group, QStringLiteral("保  存"), "btn1");
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("属性名称："), edt1);
    form->addRow(QStringLiteral("字段名称："), edt2);
    form->addRow(QStringLiteral("字段类型："), cbb1);
    form->addRow(QStringLiteral("字段内容："), edt4);
    form->addRow(QString(), btn1);

    btn2 = FlatButton(this, QStringLiteral("新增自定义字段"), "btn2");
    btn3 = FlatButton(this, QStringLiteral("修改自定义字段"), "btn3");
    btn4 = FlatButton(this, QStringLiteral("删除自定义字段"), "btn4");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn2);
    buttons->addWidget(Separator(this));
    buttons->addWidget(btn3);
    buttons->addWidget(Separator(this));
    buttons->addWidget(btn4);
    buttons->addStretch();

    ListGrid = NewStringGrid(this, "ListGrid",
                             {{QStringLiteral("会员属性名称"), 142},
                              {QStringLiteral("字段名称"), 172},
                              {QStringLiteral("字段类型"), 93},
                              {QStringLiteral("字段内容"), 283}});
    // An empty list stands in until FormShow replaces it, so the pointer is not null in between.
    FieldList = std::make_unique<TCustomFieldList>();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addWidget(ListGrid, 1);
    resize(730, 480);

    connect(btn1, &QPushButton::clicked, this, &TfrmCustomField::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmCustomField::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmCustomField::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TfrmCustomField::btn4Click);
    connect(cbb1, &QComboBox::currentIndexChanged, this, &TfrmCustomField::cbb1Change);
    // Loading is tied to the showing of the dialog, so the constructor itself does not touch the
    // database.
    new LoadOnShow(this, [this] { FormShow(); });
}

void TfrmCustomField::FormShow() {
    LimitToColumns(frmMain->dba, "CustomField", {{edt1, "FieldName"}, {edt2, "Field"}, {edt4, "Info"}});
    FieldList = TCustomFieldList::ReadFromDB(frmMain->dba, {}, "ID");
    if (!FieldList) {
        // An empty window rather than a stale one; the database still refuses a taken column.
        FieldList = std::make_unique<TCustomFieldList>();
        Messages::show(this, QStringLiteral("对不起，读取自定义字段失败，请稍候再试！"), kNotice,
                       Messages::Icon::Information);
    }
    SetDataRowCount(ListGrid, FieldList->Count());
    for (int i = 0; i < FieldList->Count(); ++i) WriteRow(i, *FieldList->Get(i));
    // Also needed after a failed read: it puts the edits and mode into the state for a new field.
    btn2Click();
}

void TfrmCustomField::WriteRow(int row, const TCustomField& field) {
    SetRowTexts(ListGrid, row,
                {field.f_FieldName(), field.f_Field(), GridTypeName(field.f_FieldType()), field.f_Info()});
}

void TfrmCustomField::btn2Click() {
    edt1->clear();
    // The prefix is a starting text and not a rule. btn1Click does not look for it, so the
    // operator may replace it with another plain identifier.
    edt2->setText("C_");
    SetEditable(edt2, true);
    cbb1->setCurrentIndex(0);
    edt4->clear();
    // Called explicitly because setCurrentIndex(0) emits no change signal when the box already
    // stands at 0, and cbb1Change would then not run.
    SetEditable(edt4, false);
    edt1->setFocus();
    mode = 0;
}

// The content edit holds the options of a choice field, so it is open for type 1 alone.
void TfrmCustomField::cbb1Change() { SetEditable(edt4, cbb1->currentIndex() == 1); }

void TfrmCustomField::btn3Click() {
    const int row = ListGrid->currentRow();
    // Column 1 holds the database column's name, by which a field is identified when it is changed
    // or deleted. Without it there is nothing to act on.
    if (CellText(ListGrid, row, 1).isEmpty()) {
        Messages::show(this, QStringLiteral("请先选择一个自定义字段，再点击修改！"), kNotice,
                       Messages::Icon::Information);
        return;
    }
    mode = 1;
    edt1->setText(CellText(ListGrid, row, 0));
    edt2->setText(CellText(ListGrid, row, 1));
    // The name is locked while a field is being changed: the update finds its row by it, and the
    // Employee column keeps the name it was created with.
    SetEditable(edt2, false);
    const QString type = CellText(ListGrid, row, 2);
    // Works back from the text in the grid to the type number: 日期 gives 2, 选择项 gives 1, and
    // anything else, including the blank shown for an unknown type, gives 0. Comparing through
    // GridTypeName matters because the box's own wording for type 1 is different.
    cbb1->setCurrentIndex(type == GridTypeName(2) ? 2 : type == GridTypeName(1) ? 1 : 0);
    // Set after the type, whose change would otherwise decide again.
    SetEditable(edt4, cbb1->currentIndex() == 1);
    edt4->setText(CellText(ListGrid, row, 3));
}

void TfrmCustomField::btn1Click() {
    // Names made of blanks count as empty, in line with the trimming done when the field is filled
    // below.
    if (edt1->text().trimmed().isEmpty() || edt2->text().trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("属性名称和字段名称不能为空，请重新输入！"), kNotice,
                       Messages::Icon::Information);
        return;
    }
    auto field = std::make_unique<TCustomField>();
    field->set_f_FieldName(edt1->text().trimmed());
    field->set_f_Field(edt2->text().trimmed());
    // The position in the box is the stored type number. Reordering the box's items would change
    // the meaning of saved fields unless GridTypeName and the test for index 1 changed with them.
    field->set_f_FieldType(cbb1->currentIndex());
    field->set_f_Info(edt4->text().trimmed());
    field->set_f_Length(150);
    if (mode == 0) {
        for (int i = 0; i < FieldList->Count(); ++i) {
            // This comparison is exact and covers the loaded definitions. A name such as C_DIZHI
            // beside an existing C_dizhi gets past it and is stopped by ColumnNameAccepted, which
            // also knows the table's built-in columns.
            if (FieldList->Get(i)->f_Field() == field->f_Field()) {
                Messages::show(this, QStringLiteral("字段名称已经存在，不能重复，请重新输入！"), kNotice,
                               Messages::Icon::Information);
                return;
            }
        }
        // Has to pass before the transaction, since the name is placed unquoted into the Alter
        // Table text. It shows its own message, so nothing more is said here.
        if (!ColumnNameAccepted(field->f_Field())) return;
        // The definition, the column and the audit row are written in that order inside one
        // transaction. The && chain stops at the first failure, so the column is not added when
        // its definition could not be inserted.
        const TCallError failure = RunInTransaction(frmMain->dba, [&] {
            TDBAccessor& dba = frmMain->dba;
            return Outcome(
                dba,
                field->InsertToDB(dba) &&
                    dba.ExecuteCommand("Alter Table Employee Add " + field->f_Field() + " Varchar(50)") &&
                    dba.ExecuteCommand(AuditRowStatement(*frmMain->a_Operator, kAuditArea, 1,
                                                         QStringLiteral("新增自定义字段成功，表：Employee 字段名称：") +
                                                             edt1->text() + QStringLiteral("字段：") + edt2->text())));
        });
        if (!failure.ok()) {
            Messages::show(this, kWriteFailed, kNotice, Messages::Icon::Information);
            return;
        }
        // The reference is taken while field still owns the object; after the move that pointer is
        // empty, and the new row is written through the reference.
        const TCustomField& added = *field;
        FieldList->add(std::move(field));
        ListGrid->setRowCount(FieldList->Count());
        WriteRow(FieldList->Count() - 1, added);
    } else {
        // The row is found by its column name, which was locked during editing. The Employee table
        // is left alone, so a change of type or content alters the definition and not the stored
        // column.
        const TCallError failure = RunInTransaction(frmMain->dba, [&] {
            TDBAccessor& dba = frmMain->dba;
            return Outcome(dba, field->UpdateToDB(dba, " Field=" + QuotedStr(field->f_Field()) + " ") &&
                                    dba.ExecuteCommand(AuditRowStatement(
                                        *frmMain->a_Operator, kAuditArea, 3,
                                        QStringLiteral("修改自定义字段成功，表：Employee 字段名称：") + edt1->text() +
                                            QStringLiteral("字段：") + edt2->text())));
        });
        if (!failure.ok()) {
            Messages::show(this, QStringLiteral("对不起，保存数据库时发生异常，未能正确写入，请稍候再试！"), kNotice,
                           Messages::Icon::Information);
            return;
        }
        SetEditable(edt2, true);
        const int row = ListGrid->currentRow();
        SetRowTexts(
            ListGrid, row,
            {field->f_FieldName(), CellText(ListGrid, row, 1), GridTypeName(field->f_FieldType()), field->f_Info()});
    }
    Messages::show(this, QStringLiteral("自定义字段保存成功！"), kNotice, Messages::Icon::Information);
    // Back to a new field, so another press of the save button does not write the same change
    // again.
    btn2Click();
}

// Decides whether a new column may be created: the name must be a plain identifier, the Employee
// table must be readable, and no column there may have the same name. Each refusal shows its own
// message, and none of the checks writes anything.
bool TfrmCustomField::ColumnNameAccepted(const QString& column) {
    // The name becomes part of an Alter Table statement, so nothing but a plain identifier will do.
    if (!quorvel::isPlainIdentifier(column.toStdString())) {
        Messages::show(this, QStringLiteral("字段名称只能由英文字母、数字和下划线组成，且不能以数字开头，请重新输入！"),
                       kNotice, Messages::Icon::Information);
        return false;
    }
    TClientDataSet employee;
    // The condition is never true, so no member rows come back, but the result still describes the
    // table's columns. Asking the table itself covers built-in columns that are not listed in
    // CustomField.
    if (!frmMain->dba.ReadDataset("select * from Employee where 1=0", employee)) {
        Messages::show(this, QStringLiteral("对不起，读取会员表字段失败，请稍候再试！"), kNotice,
                       Messages::Icon::Information);
        return false;
    }
    // The database compares column names without regard to case.
    for (const TFieldDef& existing : employee.FieldDefs()) {
        // With C_dizhi present, c_dizhi is refused here with a clear message, before the Alter
        // Table statement is attempted.
        if (existing.name.compare(column, Qt::CaseInsensitive) == 0) {
            Messages::show(this, QStringLiteral("字段名称与会员表已有的字段重复，请重新输入！"), kNotice,
                           Messages::Icon::Information);
            return false;
        }
    }
    return true;
}

void TfrmCustomField::btn4Click() {
    const int row = ListGrid->currentRow();
    const QString column = CellText(ListGrid, row, 1);
    if (column.isEmpty()) {
        Messages::show(this, QStringLiteral("请先选择一个自定义字段，再点击删除！"), kNotice,
                       Messages::Icon::Information);
        return;
    }
    // Dropping the column discards its value for every member, so the question comes before any
    // statement is sent. This code takes Answer::Ok as agreement with the YesNo buttons as well.
    if (Messages::show(this, QStringLiteral("您确定删除该自定义字段吗？该字段保存的数据将一起删除！"),
                       QStringLiteral("是否删除？"), Messages::Icon::Question,
                       Messages::Buttons::YesNo) != Messages::Answer::Ok)
        return;
    // Only names this window could have created are spliced into the Drop Column.
    const bool dropped =
        quorvel::isPlainIdentifier(column.toStdString()) &&
        frmMain->dba.ExecuteBatchSql(
            {"Alter Table Employee Drop Column " + column, "delete from CustomField  where Field=" + QuotedStr(column),
             AuditRowStatement(*frmMain->a_Operator, kAuditArea, 3,
                               QStringLiteral("删除自定义字段，表：Employee 字段名称：") + CellText(ListGrid, row, 0) +
                                   QStringLiteral("字段：") + column)});
    // False stands for two cases: a name that is no plain identifier, where the && keeps the batch
    // from being sent, and a batch that failed. Either way the grid row stays.
    if (!dropped) {
        Messages::show(this, QStringLiteral("删除自定义字段失败，请稍候再试！"), kNotice, Messages::Icon::Information);
        return;
    }
    Messages::show(this, QStringLiteral("删除自定义字段成功！"), kNotice, Messages::Icon::Information);
    ListGrid->removeRow(row);
}
