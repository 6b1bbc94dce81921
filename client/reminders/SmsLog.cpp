/*
 * Shows the SmsLog table in a paged grid, newest first. TPagedWindow gets the columns from the
 * constructors, while the overrides supply the select, the texts of a row and the message for a
 * failed read.
 */
#include "reminders/SmsLog.h"

#include "app/FormRegistry.h"
#include "app/StringGrid.h"
#include "data/DateFormats.h"

#include <QTableWidget>

REGISTER_FORM_CLASS(TfrmSmsLog, 25);

namespace {

// The order must match the texts in FillRow, and ListGridClick finds the message by its position,
// column 3.
const GridColumn kColumns[] = {{"序号", 55},      {"客户姓名", 75},  {"手机号码", 117},
                               {"短信内容", 387}, {"发送时间", 125}, {"数量", 70}};

}  // namespace

TfrmSmsLog::TfrmSmsLog(QWidget* owner) : TPagedWindow(owner, kColumns, {}) { Build(); }

TfrmSmsLog::TfrmSmsLog(QWidget* owner, QWidget* parent) : TPagedWindow(owner, parent, kColumns, {}) { Build(); }

void TfrmSmsLog::Build() {
    setWindowTitle(QStringLiteral("短信发送记录"));
    ShowPanelTitle(QStringLiteral("短信发送记录"));
    connect(ListGrid, &QTableWidget::cellClicked, this, &TfrmSmsLog::ListGridClick);
}

void TfrmSmsLog::ListGridClick() { ListGrid->setToolTip(CellText(ListGrid, ListGrid->currentRow(), 3)); }

QString TfrmSmsLog::SelectText() {
    return QStringLiteral("select CardId,Name,Mobile,Content,SendTime,Num  from SmsLog order by Id Desc");
}

// Needs the fields named in SelectText. A null SendTime shows as an empty cell instead of being
// converted to a date.
void TfrmSmsLog::FillRow(int row, TClientDataSet& page) {
    const TField time = page.FieldByName("SendTime");
    SetRowTexts(ListGrid, row,
                {page.FieldByName("CardId").AsString().trimmed(), page.FieldByName("Name").AsString().trimmed(),
                 page.FieldByName("Mobile").AsString().trimmed(), page.FieldByName("Content").AsString(),
                 time.IsNull() ? QString() : DateFormats::DateTimeToStr(time.AsDateTime()),
                 page.FieldByName("Num").AsString()});
}

QString TfrmSmsLog::ReadFailureMessage() const {
    return QStringLiteral("从服务器读取操作日志失败，请检查应用服务器是否正常，稍后再试！");
}
