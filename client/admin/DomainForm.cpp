/*
 * Edits the organisation's single record. FormShow limits the boxes to the column sizes and fills
 * them from the main window's a_Domain. btnSaveClick checks the input, collects it in a fresh
 * TDomain, stores that, and only then copies the stored columns into a_Domain. The mode box
 * normally stays hidden and silently carries the stored mode through a save; ShowManageMode
 * reveals it when that mode is not in the list.
 */
#include "admin/DomainForm.h"

#include "app/ColumnLengths.h"
#include "app/DialogLayout.h"
#include "app/FormRegistry.h"
#include "app/LoadOnShow.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "data/Entity_Domain.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TDomainForm, 6);

namespace {

const QString kNotice = QStringLiteral("操作提示");

}  // namespace

// form_ is kept as a member because ShowManageMode later shows or hides one of its rows. It starts
// without a parent and is taken over by the outer layout when added to it.
TDomainForm::TDomainForm(QWidget* parent) : QDialog(parent), form_(new QFormLayout) {
    setObjectName("DomainForm");
    setWindowTitle(QStringLiteral("单位信息设置"));
    // A maxLength of 0 leaves Qt's own limit in place; the face service boxes rely on this and are
    // narrowed by column size in FormShow.
    auto field = [this](QFormLayout* form, const char* name, const QString& label, int maxLength = 0) {
        auto* edit = AddFormRow<QLineEdit>(this, form, name, label);
        edit->setMinimumWidth(260);
        if (maxLength > 0) edit->setMaxLength(maxLength);
        return edit;
    };
    edtDomainCode = field(form_, "edtDomainCode", QStringLiteral("机构代码"), 24);
    edtDomainName = field(form_, "edtDomainName", QStringLiteral("单位名称"), 48);
    edtAddress = field(form_, "edtAddress", QStringLiteral("详细地址"), 48);
    edtTelephone = field(form_, "edtTelephone", QStringLiteral("联系电话"), 24);
    edtContact = field(form_, "edtContact", QStringLiteral("联 系 人"), 48);
    cbbManageMode = AddFormRow<QComboBox>(this, form_, "cbbManageMode", QStringLiteral("运行模式"));
    // The position in this list is the stored value: 0 for the first entry, 1 for the second.
    // Reordering the entries would change the meaning of records already saved, so new ones belong
    // at the end.
    cbbManageMode->addItems({QStringLiteral("局域网/单机版"), QStringLiteral("互联网版")});
    form_->setRowVisible(cbbManageMode, false);

    grpFace = new QGroupBox(QStringLiteral("人脸接口设置："), this);
    grpFace->setObjectName("grpFace");
    auto* face = new QFormLayout(grpFace);
    edtAppId = field(face, "edtAppId", QStringLiteral("APPID："));
    edtAppSecret = field(face, "edtAppSecret", QStringLiteral("AppSecret："));
    edtSecretKey = field(face, "edtSecretKey", QStringLiteral("SecretKey："));
    // The key signs every request to the service; the secret id travels inside each signature anyway.
    edtSecretKey->setEchoMode(QLineEdit::Password);
    edtYoutuQQ = field(face, "edtYoutuQQ", QStringLiteral("QQ："));
    edtScore = field(face, "edtScore", QStringLiteral("比对分数："));

    auto* fields = new QVBoxLayout;
    fields->addLayout(form_);
    fields->addWidget(grpFace);
    LayOutFormDialog(this, fields, btnSave, QStringLiteral("保 存"), btnCancel, QStringLiteral("取 消"), "btnSave",
                     "btnCancel");
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TDomainForm::btnSaveClick);
    new LoadOnShow(this, [this] { FormShow(); });
}

// Needs frmMain->a_Domain to be loaded, as it is dereferenced without a test. The values shown
// come from that record in memory; the database is asked only for column sizes.
void TDomainForm::FormShow() {
    // Never longer than the column either: the server refuses what its column cannot hold.
    const QList<TFieldDef> columns = TableColumns(frmMain->dba, "domain");
    // The score is left out because it is a number, checked as such on saving.
    const std::pair<QLineEdit*, const char*> edits[] = {
        {edtDomainCode, "DomainCode"}, {edtDomainName, "DomainName"},    {edtAddress, "Address"},
        {edtTelephone, "Telephone"},   {edtContact, "Contact"},          {edtAppId, "appid"},
        {edtAppSecret, "AppSecret"},   {edtSecretKey, "youtuSecretKey"}, {edtYoutuQQ, "YoutuQQ"},
    };
    for (const auto& [edit, column] : edits) {
        // A size of 0 or less sets no limit. Otherwise the smaller limit wins: a box of 48 becomes
        // 40 for a column of 40 and stays 48 for one of 60, so showing the dialog again never
        // widens a box.
        if (const int size = DeclaredSize(columns, column); size > 0) edit->setMaxLength(qMin(edit->maxLength(), size));
    }

    const TDomain& domain = *frmMain->a_Domain;
    edtDomainCode->setText(domain.f_DomainCode());
    edtDomainName->setText(domain.f_DomainName());
    edtAddress->setText(domain.f_Address());
    edtTelephone->setText(domain.f_Telephone());
    edtContact->setText(domain.f_Contact());
    edtAppId->setText(domain.f_appid());
    edtAppSecret->setText(domain.f_AppSecret());
    edtSecretKey->setText(domain.f_youtuSecretKey());
    edtYoutuQQ->setText(domain.f_YoutuQQ());
    ShowManageMode(domain.f_ManageMode());
    edtScore->setText(QString::number(domain.f_score()));
}

// A stored "1" selects the second entry and hides the row. An empty text, "x" or "5" selects
// nothing (-1) and shows the row, and btnSaveClick then refuses until an entry is chosen.
void TDomainForm::ShowManageMode(const QString& stored) {
    bool number = false;
    const int position = stored.trimmed().toInt(&number);
    const bool listed = number && position >= 0 && position < cbbManageMode->count();
    cbbManageMode->setCurrentIndex(listed ? position : -1);
    // A stored mode the list does not hold is shown, so that one can be chosen.
    form_->setRowVisible(cbbManageMode, !listed);
}

// Each check returns before anything is written, and the dialog stays open with the input as
// typed.
void TDomainForm::btnSaveClick() {
    auto refuse = [this](const QString& message) {
        Messages::show(this, message, kNotice, Messages::Icon::Information);
    };
    const QString name = edtDomainName->text().trimmed();
    if (name.isEmpty()) return refuse(QStringLiteral("单位名称不能为空，请重新输入！"));
    // The index is -1 only while a stored mode outside the list has not been replaced, and the row
    // is visible in just that case.
    if (cbbManageMode->currentIndex() < 0) return refuse(QStringLiteral("运行模式必须是列表中的一项，请重新选择！"));
    bool whole = false;
    // toInt fails on an empty text and on "80.5", while "80" passes.
    const int score = edtScore->text().trimmed().toInt(&whole);
    if (!whole) return refuse(QStringLiteral("比对分数必须是整数，请重新输入！"));

    // Only what the dialog edits is written: the rest of the record in memory is as old
    // as the start-up, and writing it back would undo the signature renewed since.
    TDomain edited;
    // The setters also decide what ColumnUpdated reports in the loop below, so a new input on this
    // dialog needs its setter here to reach both the database and the record in memory.
    edited.set_f_DomainCode(edtDomainCode->text().trimmed());
    edited.set_f_DomainName(name);
    edited.set_f_Address(edtAddress->text().trimmed());
    edited.set_f_Telephone(edtTelephone->text().trimmed());
    edited.set_f_Contact(edtContact->text().trimmed());
    edited.set_f_ManageMode(QString::number(cbbManageMode->currentIndex()));
    edited.set_f_appid(edtAppId->text().trimmed());
    edited.set_f_AppSecret(edtAppSecret->text().trimmed());
    edited.set_f_youtuSecretKey(edtSecretKey->text().trimmed());
    edited.set_f_YoutuQQ(edtYoutuQQ->text().trimmed());
    edited.set_f_score(score);
    // The condition is left empty because there is just one record to update.
    if (!edited.UpdateToDB(frmMain->dba, {})) {
        Messages::show(this, QStringLiteral("对不起，修改单位信息到数据库失败，请稍候再试！"),
                       QStringLiteral("错误信息"), Messages::Icon::Error);
        return;
    }
    // Taken in once stored, so the record in memory never holds what the database refused.
    for (int column = 0; column < TDomain::ColumnCount(); ++column) {
        if (edited.ColumnUpdated(column)) frmMain->a_Domain->SetColumnValue(column, edited.ColumnValue(column));
    }
    // Lets the opener tell a save from a cancel, which leaves it false.
    execute = true;
    accept();
}
