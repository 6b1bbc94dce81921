/*
 * Lists gift exchanges joined with their members and exports them. The paged query and the export
 * have separate select heads but share Filter(), so the same operator and search text select the
 * same exchanges in both.
 */
#include "logs/ExchangLog.h"

#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/StringGrid.h"
#include "data/DateFormats.h"
#include "data/QuotedStr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

REGISTER_FORM_CLASS(TfrmExchangLog, 19);

namespace {

// These seven columns must match the order of the texts in FillRow.
const GridColumn kColumns[] = {{"卡号", 55},     {"姓名", 80},      {"手机号码", 81}, {"兑换礼品", 127},
                               {"所需积分", 96}, {"兑换时间", 170}, {"分店编号", 60}};

// Both heads end in the join condition without a "where", which is why each part of Filter()
// begins with " and".
const QString kListHead = QStringLiteral(
    "SELECT ExchangLog.CardId,Employee.name,Employee.mobile,ExchangLog.Gift,ExchangLog.point,"
    "ExchangLog.CreateTime,employee.shopno,Name FROM ExchangLog inner join Employee on "
    "ExchangLog.CardId=Employee.CardID");

// The aliases give the result columns Chinese names; FillRow reads by the plain names, so the two
// heads can't be swapped.
const QString kExportHead = QStringLiteral(
    "SELECT ExchangLog.CardId as 卡号,Employee.name as 姓名,Employee.mobile as 手机号码,ExchangLog.Gift as 礼品,"
    "ExchangLog.point as 积分,ExchangLog.CreateTime as 兑换时间,employee.shopno as 分店编号 FROM ExchangLog "
    "inner join Employee on ExchangLog.CardId=Employee.CardID");

}  // namespace

TfrmExchangLog::TfrmExchangLog(QWidget* owner) : TPagedWindow(owner, kColumns, {}) { Build(); }

TfrmExchangLog::TfrmExchangLog(QWidget* owner, QWidget* parent) : TPagedWindow(owner, parent, kColumns, {}) { Build(); }

void TfrmExchangLog::Build() {
    setWindowTitle(QStringLiteral("礼品兑换统计"));
    edt1 = new QLineEdit(pnl1);
    edt1->setObjectName("edt1");
    edt1->setMinimumWidth(200);
    btn1 = new QPushButton(QStringLiteral("查询"), pnl1);
    btn1->setObjectName("btn1");
    btn2 = new QPushButton(QStringLiteral("导出Excel"), pnl1);
    btn2->setObjectName("btn2");
    auto* bar = new QHBoxLayout(pnl1);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(new QLabel(QStringLiteral("请输入卡号/手机号/礼物名称："), pnl1));
    bar->addWidget(edt1);
    bar->addWidget(btn1);
    bar->addWidget(btn2);
    bar->addStretch();
    connect(btn1, &QPushButton::clicked, this, &TfrmExchangLog::btn1Click);
    // Enter in the search box runs the same handler as the button, so it too starts from the first
    // page.
    connect(edt1, &QLineEdit::returnPressed, this, &TfrmExchangLog::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmExchangLog::btn2Click);
}

QString TfrmExchangLog::Filter() const {
    QString filter;
    // Operators other than administrators are held to members of their own branch, in the list and
    // in the export alike.
    if (!frmMain->a_Operator->IsAdministrator())
        filter = " and employee.shopno=" + QuotedStr(frmMain->a_Operator->f_DepartId());
    const QString v = edt1->text().trimmed();
    // Spaces alone count as no search, which adds no condition.
    if (!v.isEmpty()) {
        const QString value = QuotedStr(v);
        // The brackets matter, as "and" binds tighter than "or": without them, a matching mobile
        // number or gift would bring in rows of other branches. The comparisons are for equality,
        // so part of a gift name finds nothing.
        filter +=
            " and (ExchangLog.CardId=" + value + " or Employee.Mobile=" + value + " or ExchangLog.gift=" + value + ") ";
    }
    return filter;
}

QString TfrmExchangLog::SelectText() { return kListHead + Filter(); }

void TfrmExchangLog::FillRow(int row, TClientDataSet& page) {
    // The field is kept so that a null time can be tested first and shown as an empty cell.
    const TField time = page.FieldByName("CreateTime");
    SetRowTexts(ListGrid, row,
                {page.FieldByName("CardId").AsString().trimmed(), page.FieldByName("Name").AsString().trimmed(),
                 page.FieldByName("Mobile").AsString().trimmed(), page.FieldByName("Gift").AsString().trimmed(),
                 page.FieldByName("Point").AsString(),
                 time.IsNull() ? QString() : DateFormats::DateTimeToStr(time.AsDateTime()),
                 page.FieldByName("ShopNo").AsString().trimmed()});
}

QString TfrmExchangLog::ReadFailureMessage() const {
    return QStringLiteral("从服务器读取操作日志失败，请检查应用服务器是否正常，稍后再试！");
}

void TfrmExchangLog::btn1Click() {
    // A new search may have fewer pages than the one on display, so the page is reset before the
    // refill.
    CurrentPage11 = 1;
    showSmsLogList();
}

// The filter is built afresh from the search box, so text typed since the last search already
// applies to the export.
void TfrmExchangLog::btn2Click() { ExportToFile(18, QStringLiteral("签到明细统计报表"), kExportHead + Filter()); }
