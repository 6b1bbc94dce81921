/*
 * Collects search fields in a modal dialog and turns the filled ones into a piece of SQL. FormShow
 * resets the inputs and the result, btn1Click builds the terms into SearchCondition and accepts,
 * and btn2Click rejects without building anything. The caller runs the dialog, checks for
 * acceptance and then reads SearchCondition. Since each term ends in "and", the text cannot stand
 * at the end of a statement: the caller has to append one more condition.
 */
#include "logs/SignDetailLogSearch.h"

#include "app/LoadOnShow.h"
#include "data/DateFormats.h"
#include "data/DeskClock.h"
#include "data/QuotedStr.h"
#include "logs/CategoryBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TfrmSignDetailLogSearch::TfrmSignDetailLogSearch(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSignDetailLogSearch");
    setWindowTitle(QStringLiteral("高级搜索"));
    setFixedSize(334, 402);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    edtCardId = edit("edtCardId");
    edtcardfaceno = edit("edtcardfaceno");
    cbbDep = new QComboBox(this);
    cbbDep->setObjectName("cbbDep");
    edtMobile = edit("edtMobile");
    edtName = edit("edtName");
    chk1 = new QCheckBox(QStringLiteral("按签到时间搜索"), this);
    chk1->setObjectName("chk1");
    auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(name);
        d->setDisplayFormat(DateFormats::ShortDate);
        d->setCalendarPopup(true);
        return d;
    };
    auto time = [this](const char* name, QTime at) {
        auto* t = new QTimeEdit(at, this);
        t->setObjectName(name);
        t->setDisplayFormat(DateFormats::LongTime);
        return t;
    };
    dtp1 = date("dtp1");
    // Together with the 23:59:59 below, this makes the preset range cover whole days. FormShow
    // resets the dates but leaves both times alone.
    dtp3 = time("dtp3", QTime(0, 0, 0));
    dtp2 = date("dtp2");
    dtp4 = time("dtp4", QTime(23, 59, 59));
    edtShopNo = edit("edtShopNo");

    auto pair = [this](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a, 1);
        row->addWidget(b, 1);
        return row;
    };
    auto* form = new QFormLayout;
    form->setContentsMargins(24, 20, 24, 8);
    form->setVerticalSpacing(12);
    form->addRow(QStringLiteral("体验者卡号："), edtCardId);
    form->addRow(QStringLiteral("卡面号："), edtcardfaceno);
    form->addRow(QStringLiteral("所在类别："), cbbDep);
    form->addRow(QStringLiteral("手机号码："), edtMobile);
    form->addRow(QStringLiteral("姓名："), edtName);
    form->addRow(chk1);
    form->addRow(QStringLiteral("从"), pair(dtp1, dtp3));
    form->addRow(QStringLiteral("至"), pair(dtp2, dtp4));
    form->addRow(QStringLiteral("分类编号："), edtShopNo);

    auto* bottom = new QWidget(this);
    bottom->setObjectName("pnlButtons");
    // The selector names the panel itself, so the colour does not spread to the buttons inside it.
    bottom->setStyleSheet("QWidget#pnlButtons { background: rgb(166, 202, 240); }");
    btn1 = new QPushButton(QStringLiteral("搜索"), bottom);
    btn1->setObjectName("btn1");
    // Enter in one of the text fields starts the search through this default button.
    btn1->setDefault(true);
    btn2 = new QPushButton(QStringLiteral("取消"), bottom);
    btn2->setObjectName("btn2");
    auto* buttons = new QHBoxLayout(bottom);
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(bottom);

    connect(btn1, &QPushButton::clicked, this, &TfrmSignDetailLogSearch::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmSignDetailLogSearch::btn2Click);
    new LoadOnShow(this, [this] { FormShow(); });
}

// Clearing SearchCondition as well means that a cancelled dialog leaves no terms from an earlier
// search behind.
void TfrmSignDetailLogSearch::FormShow() {
    SearchCondition.clear();
    for (QLineEdit* e : {edtCardId, edtcardfaceno, edtMobile, edtName, edtShopNo}) e->clear();
    const QDate today = DeskClock::Now().date();
    dtp1->setDate(today);
    dtp2->setDate(today);
    chk1->setChecked(false);
    FillCbbDep();
}

void TfrmSignDetailLogSearch::FillCbbDep() { FillCategoryBox(cbbDep, this); }

void TfrmSignDetailLogSearch::btn1Click() {
    QString terms;
    // Index 0 stands for all categories and -1 for an empty box; neither adds a term. A category
    // with Id 3 gives " Employee.DepId=3 and ".
    if (cbbDep->currentIndex() > 0)
        terms += " Employee.DepId=" + QString::number(cbbDep->currentData().toInt()) + " and ";
    // The column names are fixed texts that go into the SQL as they are; only the typed values
    // pass through QuotedStr.
    const std::pair<QLineEdit*, const char*> texts[] = {{edtCardId, "Employee.CardId"},
                                                        {edtcardfaceno, "Employee.CardFaceNo"},
                                                        {edtMobile, "Employee.Mobile"},
                                                        {edtName, "Employee.Name"}};
    for (const auto& [edit, column] : texts) {
        const QString value = edit->text().trimmed();
        // Both arguments go in with one arg call, which replaces the markers in a single pass.
        // With two chained calls, a typed value containing "%2" would itself be taken for a
        // marker.
        if (!value.isEmpty()) terms += QStringLiteral(" %1=%2 and ").arg(QLatin1String(column), QuotedStr(value));
    }
    // The dates and times count only while the box is ticked. "between" includes both ends, so
    // with the preset times a sign-in at exactly 00:00:00 or 23:59:59 is still found.
    if (chk1->isChecked()) {
        const QString from = DateFormats::DateToStr(dtp1->date()) + " " + dtp3->time().toString(DateFormats::LongTime);
        const QString to = DateFormats::DateToStr(dtp2->date()) + " " + dtp4->time().toString(DateFormats::LongTime);
        terms += " (SignLog.Createtime between " + QuotedStr(from) + " and " + QuotedStr(to) + ") and ";
    }
    const QString shop = edtShopNo->text().trimmed();
    if (!shop.isEmpty()) terms += " Employee.ShopNo=" + QuotedStr(shop) + " and ";
    // Set before accept(), because the caller reads it as soon as exec() returns. With nothing
    // filled in it is empty, which means no narrowing.
    SearchCondition = terms;
    accept();
}

void TfrmSignDetailLogSearch::btn2Click() { reject(); }
