/*
 * Lists sign-ins page by page on top of TPagedWindow, which this class supplies with a select and
 * the filling of a row. Two texts hold the state: condition from the search dialog and
 * conditionorder from the header clicks. A handler changes one of them and then calls
 * showSmsLogList; SelectText and the export put both into their statements. The order of the
 * pieces is fixed: head up to "where", search terms, branch scope, ordering.
 */
#include "logs/USignDetailLog.h"

#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/StringGrid.h"
#include "data/DateFormats.h"
#include "data/QuotedStr.h"
#include "logs/SignDetailLogSearch.h"
#include "shared/ShowPhoto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

REGISTER_FORM_CLASS(TfrmSignDetailLog, 27);

namespace {

// The position in this table is the column number used elsewhere: kOrders is indexed by it,
// FillRow lists its texts in the same order, and the click handlers read card number and mobile
// from columns 0 and 3.
const GridColumn kColumns[] = {
    {"卡号", 64},      {"姓名", 64},     {"类别", 64},     {"手机号码", 100}, {"签到次数", 64}, {"签到场次", 100},
    {"签到时间", 130}, {"现住址", 150},  {"籍贯", 150},    {"介绍人", 64},    {"病情", 140},    {"GJ", 65},
    {"办卡日期", 130}, {"签到序号", 64}, {"分店编号", 64}, {"签到方式", 64},
};

// Per column, the order a click on its header sets (ascending, descending); null keeps the order.
const std::pair<const char*, const char*> kOrders[] = {
    {" order by Employee.CardId ", " order by Employee.CardId desc "},
    {" order by Employee.Name ", " order by Employee.Name desc "},
    {" order by DepName ", " order by DepName desc "},
    {" order by Mobile ", " order by Mobile desc "},
    {" order by Num ", " order by Num desc "},
    {" order by MeetingId ", " order by MeetingId desc "},
    {" order by SignTime ", " order by SignTime desc "},
    {" order by Address ", " order by Address desc "},
    {" order by HomeTown ", " order by HomeTown desc "},
    {" order by Reference ", " order by Reference desc "},
    {nullptr, nullptr},
    {" order by IsBuy ", " order by IsBuy desc "},
    {" order by Employee.CreateTime ", " order by Employee.CreateTime desc "},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
};
// This checks the number of entries, not their order: a column moved in kColumns has to be moved
// in kOrders by hand.
static_assert(std::size(kOrders) == std::size(kColumns));

// Both tables have a Createtime, so the sign-in's gets the alias SignTime, which FillRow and the
// header ordering use. The text ends in "where", so at least one condition must follow it.
const QString kListHead = QStringLiteral(
    "select employee.cardid,Name,DepName,Mobile,Num,IsBuy,address,Hometown,employee.shopno,Reference,His,"
    "employee.Createtime,SignLog.Createtime as SignTime,SignLog.Number,SignLog.MeetingId,signlog.signway "
    "from (Employee inner join Department on department.id=employee.depid) inner join signlog on "
    "signlog.cardid=employee.cardid where ");

const QString kExportHead = QStringLiteral(
    "select employee.cardid as 卡号,Name as 姓名,DepName as 类别,Mobile as 手机号码,Num as 签到次数,"
    "case IsBuy when 1 then '是' else '否' end as GJ,address as 住址,Hometown as 籍贯,Reference as 介绍人,"
    "His as 病史,employee.Createtime as 办卡日期,SignLog.Createtime as 签到时间,SignLog.Number as 签到序号,"
    "SignLog.MeetingId+1 as 签到场次,employee.remark as 备注,Signlog.Number as 签到序号,"
    "employee.shopno as 分店编号 from (Employee inner join Department on department.id=employee.depid) "
    "inner join signlog on signlog.cardid=employee.cardid where ");

PagedWindowStyle DetailStyle() {
    PagedWindowStyle style;
    style.withTotalRecord = true;
    return style;
}

QString DateTimeCell(const TField& field) {
    return field.IsNull() ? QString() : DateFormats::DateTimeToStr(field.AsDateTime());
}

// Null is ruled out before the number is read. A sign-in without a recorded way, or with a number
// other than 0 and 1, gets an empty cell.
QString SignWayText(const TField& field) {
    if (field.IsNull()) return {};
    switch (field.AsInteger()) {
    case 0:
        return QStringLiteral("刷卡");
    case 1:
        return QStringLiteral("人脸");
    default:
        return {};
    }
}

}  // namespace

// Both constructors leave the widgets to Build, which runs after the base constructor because it
// needs the base's pnl1 and ListGrid.
TfrmSignDetailLog::TfrmSignDetailLog(QWidget* owner) : TPagedWindow(owner, kColumns, DetailStyle()) { Build(); }

TfrmSignDetailLog::TfrmSignDetailLog(QWidget* owner, QWidget* parent)
    : TPagedWindow(owner, parent, kColumns, DetailStyle()) {
    Build();
}

void TfrmSignDetailLog::Build() {
    setWindowTitle(QStringLiteral("签到明细统计"));
    btn1 = new QPushButton(QStringLiteral("Excel导出"), pnl1);
    btn1->setObjectName("btn1");
    btn2 = new QPushButton(QStringLiteral("高级搜索"), pnl1);
    btn2->setObjectName("btn2");
    auto* title = new QLabel(QStringLiteral("签到明细统计报表"), pnl1);
    title->setObjectName("lbl1");
    title->setStyleSheet("font-family: '微软雅黑'; font-size: 16px; font-weight: bold;");
    auto* bar = new QHBoxLayout(pnl1);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(btn1);
    bar->addWidget(btn2);
    bar->addSpacing(24);
    bar->addWidget(title);
    bar->addStretch();

    connect(btn1, &QPushButton::clicked, this, &TfrmSignDetailLog::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmSignDetailLog::btn2Click);
    // The header signal passes the column number. The two cell signals below pass row and column,
    // which their handlers drop in favour of the grid's current row.
    connect(ListGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmSignDetailLog::ListGridMouseDown);
    connect(ListGrid, &QTableWidget::cellDoubleClicked, this, &TfrmSignDetailLog::ListGridDblClick);
    connect(ListGrid, &QTableWidget::cellClicked, this, &TfrmSignDetailLog::ListGridClick);
}

void TfrmSignDetailLog::FormShow() {
    // The filter and ordering are cleared before the base class takes over, so a list it reads
    // starts without those of the last showing.
    condition.clear();
    conditionorder.clear();
    okorder = false;
    TPagedWindow::FormShow();
}

// This condition has no trailing "and": it closes the search terms, each of which ends in one.
// That is why the administrator gets " 1=1 " and not an empty text.
QString TfrmSignDetailLog::Scope() const {
    const TOperator& op = *frmMain->a_Operator;
    if (op.IsAdministrator()) return QStringLiteral(" 1=1 ");
    return " employee.shopno=" + QuotedStr(op.f_DepartId()) + " ";
}

// For an administrator with category 3 and a first click on the card header, the part after
// "where" reads Employee.DepId=3 and 1=1 order by Employee.CardId desc.
QString TfrmSignDetailLog::SelectText() { return kListHead + condition + Scope() + conditionorder; }

void TfrmSignDetailLog::FillRow(int row, TClientDataSet& page) {
    // The texts must follow the order of kColumns. MeetingId counts from 0, so a stored 0 shows as
    // 第1场.
    SetRowTexts(ListGrid, row,
                {page.FieldByName("CardId").AsString().trimmed(), page.FieldByName("Name").AsString().trimmed(),
                 page.FieldByName("DepName").AsString().trimmed(), page.FieldByName("Mobile").AsString().trimmed(),
                 page.FieldByName("Num").AsString(),
                 QStringLiteral("第%1场").arg(page.FieldByName("MeetingId").AsInteger() + 1),
                 DateTimeCell(page.FieldByName("SignTime")), page.FieldByName("Address").AsString().trimmed(),
                 page.FieldByName("HomeTown").AsString().trimmed(), page.FieldByName("Reference").AsString().trimmed(),
                 page.FieldByName("His").AsString().trimmed(),
                 page.FieldByName("IsBuy").AsBoolean() ? QStringLiteral("是") : QStringLiteral("否"),
                 DateTimeCell(page.FieldByName("CreateTime")), page.FieldByName("Number").AsString(),
                 page.FieldByName("ShopNo").AsString().trimmed(), SignWayText(page.FieldByName("signway"))});
}

QString TfrmSignDetailLog::ReadFailureMessage() const {
    return QStringLiteral("从服务器读取签到记录失败，请检查应用服务器是否正常，稍后再试！");
}

void TfrmSignDetailLog::ListGridMouseDown(int column) {
    // A column without an ordering keeps the one in force, and the list is still read again.
    // okorder starts false, which selects the second text, so the first click after opening sorts
    // descending. The flag is shared by all columns: a click on 姓名 and then one on 卡号 gives names
    // descending, then cards ascending.
    if (column >= 0 && column < int(std::size(kOrders)) && kOrders[column].first)
        conditionorder = QString::fromLatin1(okorder ? kOrders[column].first : kOrders[column].second);
    showSmsLogList();
    okorder = !okorder;
}

void TfrmSignDetailLog::ListGridClick() { ListGrid->setToolTip(CellText(ListGrid, ListGrid->currentRow(), 3)); }

void TfrmSignDetailLog::ListGridDblClick() {
    // The card number is taken from the grid's text, so an empty row or no current row ends in the
    // hint instead of a query.
    const QString card = CellText(ListGrid, ListGrid->currentRow(), 0);
    if (card.isEmpty()) {
        Messages::show(this, QStringLiteral("请先选中需要查看的会员！"), QStringLiteral("提示"),
                       Messages::Icon::Information);
        return;
    }
    if (!frmMain->dba.ReadDataset("select Photo from employee where cardid=" + QuotedStr(card) + " ", Cds)) {
        Messages::show(this, QStringLiteral("对不起，查询出错，请稍后再试！"), QString(), Messages::Icon::None);
        return;
    }
    TfrmShowPhoto photo(this);
    photo.ShowPhoto(Cds, "Photo");
    // Cds is closed before the dialog runs, so ShowPhoto has to take what it needs from the
    // dataset during its own call.
    Cds.Close();
    photo.exec();
}

void TfrmSignDetailLog::btn2Click() {
    TfrmSignDetailLogSearch search(this);
    // Cancelling keeps the filter in force and the page as it is.
    if (search.exec() != QDialog::Accepted) return;
    condition = search.SearchCondition;
    // A new filter can leave fewer pages than the current page number, so reading starts again at
    // the first.
    CurrentPage11 = 1;
    showSmsLogList();
}

void TfrmSignDetailLog::btn1Click() {
    // The export has no SignTime column: its sign-in time goes by the table's own name.
    QString order = conditionorder;
    // The blanks around the name match both directions: " order by SignTime desc " becomes " order
    // by SignLog.Createtime desc ". Orderings by other columns pass unchanged.
    order.replace(QLatin1String(" SignTime "), QLatin1String(" SignLog.Createtime "));
    ExportToFile(18, QStringLiteral("签到明细统计报表"), kExportHead + condition + Scope() + order);
}
