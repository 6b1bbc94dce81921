/*
 * Collects and checks one category's number, name and short code, and leaves the database write to
 * the opener. Showing the dialog loads the values to be changed, typing a name rewrites the code,
 * and saving trims and tests the edits before it closes. Results travel through the public fields,
 * which count only when execute is true.
 */
#include "members/EdtDepartment.h"

#include "app/ColumnLengths.h"
#include "app/DialogLayout.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "common/Gbk.h"
#include "members/PinyinInitials.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_EdtDepartment::Tfrm_EdtDepartment(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_EdtDepartment");
    setWindowTitle(QStringLiteral("编辑学员类别"));
    auto* form = new QFormLayout;
    form->setContentsMargins(24, 20, 24, 16);
    form->setVerticalSpacing(12);
    auto field = [&](const char* name, const QString& label) {
        auto* edit = AddFormRow<QLineEdit>(this, form, name, label);
        edit->setMinimumWidth(180);
        return edit;
    };
    edtDepId = field("edtDepId", QStringLiteral("类别编号："));
    edt1 = field("edt1", QStringLiteral("类别名称："));
    edtPY = field("edtPY", QStringLiteral("拼音简码："));

    auto* pnl1 = new QWidget(this);
    pnl1->setObjectName("pnl1");
    pnl1->setFixedHeight(41);
    pnl1->setAutoFillBackground(true);
    pnl1->setStyleSheet("QWidget#pnl1 { background: rgb(166, 202, 240); }");  // sky blue
    BitBtn2 = new QPushButton(QStringLiteral("保存"), pnl1);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("关闭"), pnl1);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(pnl1);
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(pnl1);
    resize(320, 200);

    connect(edt1, &QLineEdit::textChanged, this, &Tfrm_EdtDepartment::edt1Change);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrm_EdtDepartment::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrm_EdtDepartment::BitBtn1Click);
    // Loading waits for the show: the opener sets mode and the values after construction, so here
    // they would still be the defaults.
    new LoadOnShow(this, [this] { FormShow(); });
}

void Tfrm_EdtDepartment::FormShow() {
    LimitToColumns(frmMain->dba, "Department", {{edtDepId, "DepId"}, {edt1, "DepName"}, {edtPY, "PY"}});
    if (mode != ModeChange) return;
    // The name first: the stored code then replaces the one proposed for it.
    edt1->setText(DepName);
    // Kept apart because BitBtn2Click overwrites DepId even when it then refuses the number.
    // Compared with DepId itself, a second press on the same taken number would look unchanged and
    // pass.
    OldDepId = DepId;
    edtDepId->setText(DepId);
    edtPY->setText(PY);
}

// Replaces the whole code at each change of the name, including one typed by hand, so the code has
// to be adjusted after the name. The text is converted to GBK first, the encoding in which
// PinyinInitials is given it.
void Tfrm_EdtDepartment::edt1Change() {
    // Characters without an initial add nothing.
    edtPY->setText(QString::fromLatin1(PinyinInitials(quorvel::utf8ToGbk(edt1->text().toStdString()))));
}

// Looks only through the list the opener read, not in the database. The caller passes the number
// already trimmed.
bool Tfrm_EdtDepartment::NumberTaken(const QString& depId) const {
    if (!DepList) return false;
    for (int i = 0; i < DepList->Count(); ++i)
        if (DepList->Get(i)->f_DepId() == depId) return true;
    return false;
}

void Tfrm_EdtDepartment::BitBtn2Click() {
    const QString notice = QStringLiteral("操作提示");
    if (edtDepId->text().trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("类型编号不能为空，请重新输入！"), notice, Messages::Icon::Information);
        return;
    }
    if (edt1->text().trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("类型名称不能为空，请重新输入！"), notice, Messages::Icon::Information);
        return;
    }
    // Copied before the duplicate test, so a refused save leaves these fields changed while
    // execute stays false. When "03" is being changed, saving "03" again skips the lookup, whereas
    // "05" is looked up.
    DepId = edtDepId->text().trimmed();
    DepName = edt1->text().trimmed();
    PY = edtPY->text().trimmed();
    // A change that keeps its number is no duplicate of itself.
    if ((mode == ModeNew || DepId != OldDepId) && NumberTaken(DepId)) {
        Messages::show(this, QStringLiteral("输入的类型编号已经存在，请重新输入！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
        return;
    }
    execute = true;
    accept();
}

// Escape can close the dialog without coming through here; execute is then still false, since it
// becomes true only just before accept.
void Tfrm_EdtDepartment::BitBtn1Click() {
    execute = false;
    reject();
}
