/*
 * Supplies the paged window with the query, the row texts and the failure message for manual point
 * changes. Paging itself is left to TPagedWindow, and both constructors finish through Build.
 */
#include "logs/AddPointLog.h"

#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/StringGrid.h"
#include "data/DateFormats.h"
#include "data/QuotedStr.h"

#include <QTableWidget>

REGISTER_FORM_CLASS(TfrmAddPointLog, 20);

namespace {

// FillRow delivers its texts in this order, so a column added, moved or removed here needs the
// same change there.
const GridColumn kColumns[] = {{"卡号", 55},      {"姓名", 80}, {"手机号码", 81},
                               {"积分数量", 127}, {"类型", 96}, {"操作时间", 170}};

}  // namespace

TfrmAddPointLog::TfrmAddPointLog(QWidget* owner) : TPagedWindow(owner, kColumns, {}) { Build(); }

TfrmAddPointLog::TfrmAddPointLog(QWidget* owner, QWidget* parent) : TPagedWindow(owner, parent, kColumns, {}) {
    Build();
}

void TfrmAddPointLog::Build() {
    setWindowTitle(QStringLiteral("手工添加积分记录"));
    ShowPanelTitle(QStringLiteral("手工修改积分记录"));
}

QString TfrmAddPointLog::SelectText() {
    const QString head = QStringLiteral(
        "select Employee.CardId,Name,Mobile,addpoint.Point,addpoint.createTime,isadd  from employee inner join "
        "addpoint on employee.cardid=addpoint.cardid");
    // Kept apart from the head because the branch condition has to stand before "order by".
    const QString order = QStringLiteral(" order by addpoint.createTime desc");
    if (frmMain->a_Operator->IsAdministrator()) return head + order;
    // The head has no "where", so this "and" extends the join condition, which in an inner join
    // filters the rows just as well.
    return head + " and employee.shopno=" + QuotedStr(frmMain->a_Operator->f_DepartId()) + order;
}

void TfrmAddPointLog::FillRow(int row, TClientDataSet& page) {
    // A null time is shown as an empty cell instead of being converted to a date.
    const TField time = page.FieldByName("createTime");
    SetRowTexts(ListGrid, row,
                {page.FieldByName("CardId").AsString().trimmed(), page.FieldByName("Name").AsString().trimmed(),
                 page.FieldByName("Mobile").AsString().trimmed(), page.FieldByName("Point").AsString(),
                 page.FieldByName("isadd").AsBoolean() ? QStringLiteral("增加") : QStringLiteral("减去"),
                 time.IsNull() ? QString() : DateFormats::DateTimeToStr(time.AsDateTime())});
}

QString TfrmAddPointLog::ReadFailureMessage() const {
    return QStringLiteral("从服务器读取操作日志失败，请检查应用服务器是否正常，稍后再试！");
}
