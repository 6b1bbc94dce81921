/*
 * Gathers the summary's search fields in a modal dialog and hands them to SignLogMemberFilter,
 * which writes the SQL terms. FormShow empties the fields and the old result; btn1Click fills a
 * SignLogSearch, stores the filter in SearchCondition and accepts. The caller reads
 * SearchCondition only after acceptance, since btn2Click closes the dialog without building a
 * filter.
 */
#include "logs/USearch.h"

#include "app/DialogLayout.h"
#include "app/LoadOnShow.h"
#include "logs/CategoryBox.h"
#include "logs/SignLogQueries.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_Search::Tfrm_Search(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_Search");
    setWindowTitle(QStringLiteral("高级搜索"));
    setFixedSize(306, 316);
    auto* form = new QFormLayout;
    form->setContentsMargins(24, 20, 24, 16);
    form->setVerticalSpacing(14);
    edtCardId = AddFormRow<QLineEdit>(this, form, "edtCardId", QStringLiteral("会员卡号："));
    edtCardFaceNo = AddFormRow<QLineEdit>(this, form, "edtCardFaceNo", QStringLiteral("卡面号："));
    edtName = AddFormRow<QLineEdit>(this, form, "edtName", QStringLiteral("会员姓名："));
    edtMobile = AddFormRow<QLineEdit>(this, form, "edtMobile", QStringLiteral("手机号码："));
    cbbDep = AddFormRow<QComboBox>(this, form, "cbbDep", QStringLiteral("会员类别："));
    edtShopNo = AddFormRow<QLineEdit>(this, form, "edtShopNo", QStringLiteral("分店编号："));

    auto* bar = new QWidget(this);
    bar->setObjectName("pnl1");
    bar->setFixedHeight(41);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet("QWidget#pnl1 { background: rgb(166, 202, 240); }");  // sky blue
    btn1 = new QPushButton(QStringLiteral("搜索"), bar);
    btn1->setObjectName("btn1");
    // The default button lets Enter in a text field start the search.
    btn1->setDefault(true);
    btn2 = new QPushButton(QStringLiteral("取消"), bar);
    btn2->setObjectName("btn2");
    auto* buttons = new QHBoxLayout(bar);
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form takes the spare height, which keeps the button bar at the bottom edge.
    layout->addLayout(form, 1);
    layout->addWidget(bar);

    connect(btn1, &QPushButton::clicked, this, &Tfrm_Search::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tfrm_Search::btn2Click);
    new LoadOnShow(this, [this] { FormShow(); });
}

void Tfrm_Search::FormShow() {
    // Cleared together with the fields, so a cancelled dialog does not hold the filter of an
    // earlier search.
    SearchCondition.clear();
    for (QLineEdit* edit : {edtCardId, edtCardFaceNo, edtName, edtMobile, edtShopNo}) edit->clear();
    FillCbbDep();
}

void Tfrm_Search::FillCbbDep() { FillCategoryBox(cbbDep, this); }

void Tfrm_Search::btn1Click() {
    SignLogSearch search;
    // Index 0 is the entry for all categories and -1 an empty box. Both leave categoryId at 0, for
    // which the filter gets no category term.
    if (cbbDep->currentIndex() > 0) search.categoryId = cbbDep->currentData().toInt();
    // Trimming makes a field of blanks count as empty, so it adds no term instead of matching
    // blanks.
    search.cardId = edtCardId->text().trimmed();
    search.cardFaceNo = edtCardFaceNo->text().trimmed();
    search.mobile = edtMobile->text().trimmed();
    search.name = edtName->text().trimmed();
    search.shopNo = edtShopNo->text().trimmed();
    // The filter must be in place before accept() ends exec(). With no field filled it is an empty
    // text, and the summary then lists all members in scope.
    SearchCondition = SignLogMemberFilter(search);
    accept();
}

void Tfrm_Search::btn2Click() { reject(); }
