/*
 * Shows two member lists on two tabs, one by birthday and one by days since the last sign-in, and
 * exports either. On both tabs a click ends in a select built for the operator's role and
 * department, which is read whole into the shared dataset and copied into that tab's grid. The
 * birthday tab keeps its chosen condition in a field, which the export uses again. The other tab
 * keeps nothing and reads its boxes anew for each search or export.
 */
#include "reminders/TodayRemind.h"

#include "app/DigitsOnly.h"
#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/PagedGrid.h"
#include "app/StringGrid.h"
#include "data/DateFormats.h"
#include "data/DeskClock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmTodayRemind, 21);

namespace {

// The order here must match the order of the texts that ShowBirthdayList puts in each row; the
// same holds for the next table and btn9Click.
const GridColumn kBirthdayColumns[] = {{"卡号", 90}, {"姓名", 90},  {"手机", 110},    {"次数", 70},
                                       {"积分", 70}, {"生日", 100}, {"分店编号", 70}};
const GridColumn kNotSeenColumns[] = {{"卡号", 90}, {"姓名", 90},
                                      {"手机号码", 110}, {"积分", 70},
                                      {"最后一次签到日期", 150}, {"会员类别", 100},
                                      {"分店编号", 70}};

const QString kHint = QStringLiteral("提示");
const QString kExportBusy = QStringLiteral("正在导出，请稍候......");

// Builds a read-only grid that selects whole rows. It starts with one row, and the list methods
// set the real count after each read.
QTableWidget* NewListGrid(QWidget* parent, const char* name, std::span<const GridColumn> columns) {
    auto* grid = new QTableWidget(1, int(columns.size()), parent);
    grid->setObjectName(name);
    SetColumns(grid, columns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// An underlined link in the bar; a click runs `onClick`.
QLabel* NewLink(QWidget* parent, const char* name, const QString& caption) {
    // The label needs an anchor with some target, or linkActivated would not fire. The caption is
    // escaped because the text is read as HTML.
    auto* link = new QLabel("<a href=\"#\">" + caption.toHtmlEscaped() + "</a>", parent);
    link->setObjectName(name);
    link->setAccessibleName(caption);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

// Only month and day are shown, but the date held still has a year, and that whole date goes to
// BirthdayBetween.
QDateEdit* NewMonthDayPicker(QWidget* parent, const char* name) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat("MM-dd");
    picker->setCalendarPopup(true);  // where another year can be chosen
    return picker;
}

// Text that does not read as a whole number counts as -1.
int DaysTyped(const QLineEdit* box) {
    // Blank text, "abc" and a number too large for an int all give -1, while "-5" gives -5.
    // Callers therefore test for any negative value, not just -1.
    bool ok = false;
    const int days = box->text().trimmed().toInt(&ok);
    return ok ? days : -1;
}

QString Trimmed(TClientDataSet& ds, const char* field) { return ds.FieldByName(field).AsString().trimmed(); }

// A null date becomes an empty cell, so a member without a birthday or a sign-in still gets a row.
QString DateTimeText(const TField& field, const QString& format) {
    return field.IsNull() ? QString() : field.AsDateTime().toString(format);
}

}  // namespace

TfrmTodayRemind::TfrmTodayRemind(QWidget* owner) : TExportWindow(owner) { Build(); }

TfrmTodayRemind::TfrmTodayRemind(QWidget* owner, QWidget* parent) : TExportWindow(owner, parent) { Build(); }

// Both constructors end here, so the widgets exist before FormShow fills them.
void TfrmTodayRemind::Build() {
    setWindowTitle(QStringLiteral("今日提醒"));
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName("pgc1");
    pgc1->addTab(BuildBirthdayPage(), QStringLiteral("会员生日提醒"));
    pgc1->addTab(BuildNotSeenPage(), QStringLiteral("查询最近几天未来会员"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc1);
}

QWidget* TfrmTodayRemind::BuildBirthdayPage() {
    auto* page = new QWidget(this);
    page->setObjectName("tsBirthday");
    ListGrid1 = NewListGrid(page, "ListGrid1", kBirthdayColumns);
    // Fixed sections keep the operator from dragging the column widths on this grid.
    ListGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    btn1 = NewLink(page, "btn1", QStringLiteral("今天生日"));
    btn2 = NewLink(page, "btn2", QStringLiteral("明天生日"));
    btn3 = NewLink(page, "btn3", QStringLiteral("未来3天过生日的"));
    btn4 = NewLink(page, "btn4", QStringLiteral("未来7天过生日的"));
    dtp1 = NewMonthDayPicker(page, "dtp1");
    dtp2 = NewMonthDayPicker(page, "dtp2");
    btn5 = new QPushButton(QStringLiteral("查询"), page);
    btn5->setObjectName("btn5");
    btn6 = new QPushButton(QStringLiteral("导出Excel"), page);
    btn6->setObjectName("btn6");

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    for (QLabel* link : {btn1, btn2, btn3, btn4}) bar->addWidget(link);
    bar->addSpacing(16);
    bar->addWidget(dtp1);
    bar->addWidget(new QLabel(QStringLiteral("至"), page));
    bar->addWidget(dtp2);
    bar->addWidget(btn5);
    bar->addWidget(btn6);
    bar->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListGrid1, 1);
    layout->addLayout(bar);

    connect(btn1, &QLabel::linkActivated, this, &TfrmTodayRemind::btn1Click);
    connect(btn2, &QLabel::linkActivated, this, &TfrmTodayRemind::btn2Click);
    connect(btn3, &QLabel::linkActivated, this, &TfrmTodayRemind::btn3Click);
    connect(btn4, &QLabel::linkActivated, this, &TfrmTodayRemind::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &TfrmTodayRemind::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &TfrmTodayRemind::btn6Click);
    return page;
}

QWidget* TfrmTodayRemind::BuildNotSeenPage() {
    auto* page = new QWidget(this);
    page->setObjectName("tsNotSeen");
    ListGrid2 = NewListGrid(page, "ListGrid2", kNotSeenColumns);
    edt1 = new QLineEdit(QStringLiteral("0"), page);
    edt1->setObjectName("edt1");
    edt1->setMaximumWidth(50);
    // Only the first box filters its keys; the second relies on the check in TypedNotSeenSearch.
    AcceptDigitsOnly(edt1);
    edt1->installEventFilter(this);  // after the digits filter, so Enter reaches this one first
    edt2 = new QLineEdit(QStringLiteral("10"), page);
    edt2->setObjectName("edt2");
    edt2->setMaximumWidth(50);
    cbbDepName = new QComboBox(page);
    cbbDepName->setObjectName("cbbDepName");
    cbbDepName->setMinimumWidth(120);
    btn9 = new QPushButton(QStringLiteral("查询"), page);
    btn9->setObjectName("btn9");
    btn7 = new QPushButton(QStringLiteral("导出Excel"), page);
    btn7->setObjectName("btn7");

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(new QLabel(QStringLiteral("请输入需要查询的天数从"), page));
    bar->addWidget(edt1);
    bar->addWidget(new QLabel(QStringLiteral("至"), page));
    bar->addWidget(edt2);
    bar->addWidget(new QLabel(QStringLiteral("天未来会员"), page));
    bar->addWidget(cbbDepName);
    bar->addWidget(btn9);
    bar->addWidget(btn7);
    bar->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListGrid2, 1);
    layout->addLayout(bar);

    connect(btn9, &QPushButton::clicked, this, &TfrmTodayRemind::btn9Click);
    connect(btn7, &QPushButton::clicked, this, &TfrmTodayRemind::btn7Click);
    return page;
}

// Makes Enter in the first days box run the search. The filter is installed on that box by
// BuildNotSeenPage.
bool TfrmTodayRemind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edt1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btn9Click();
            // Returning true ends the handling of the key, so neither the digits filter nor the
            // box sees it.
            return true;
        }
    }
    return TExportWindow::eventFilter(watched, event);
}

// Starts with today's birthdays, which also gives the condition a value before the operator can
// export. The date pickers are set to today but are not used until btn5 is clicked.
void TfrmTodayRemind::FormShow() {
    SetColumns(ListGrid1, kBirthdayColumns);
    SetColumns(ListGrid2, kNotSeenColumns);
    btn1Click();
    FillCbbDep();
    const QDate today = DeskClock::Today();
    dtp1->setDate(today);
    dtp2->setDate(today);
}

// Reloads the categories. The box is cleared only after a successful read, so a failure leaves its
// earlier entries in place.
void TfrmTodayRemind::FillCbbDep() {
    TClientDataSet categories;
    if (!frmMain->dba.ReadDataset("select ID,DepName from Department order by Id", categories)) {
        Messages::show(this, QStringLiteral("读取类别资料失败，请稍候再试！"), kHint, Messages::Icon::Information);
        return;
    }
    cbbDepName->clear();
    // The entry for all categories must stay at index 0, because TypedNotSeenSearch treats only
    // higher indexes as a choice.
    cbbDepName->addItem(QStringLiteral("所有类别"), -1);
    for (categories.First(); !categories.Eof(); categories.Next())
        cbbDepName->addItem(Trimmed(categories, "DepName"), categories.FieldByName("ID").AsInteger());
    cbbDepName->setCurrentIndex(0);
    categories.Close();
}

// Stores the condition before reading, because both ShowBirthdayList and the export in btn6Click
// take it from the field.
void TfrmTodayRemind::ShowBirthdays(const QString& chosen) {
    condition = chosen;
    ShowBirthdayList();
}

// The two numbers are day offsets from today: 0 and 0 for today, 1 and 1 for tomorrow, 0 and 7 for
// the coming week.
void TfrmTodayRemind::btn1Click() { ShowBirthdays(BirthdayWithinDays(0, 0)); }
void TfrmTodayRemind::btn2Click() { ShowBirthdays(BirthdayWithinDays(1, 1)); }
void TfrmTodayRemind::btn3Click() { ShowBirthdays(BirthdayWithinDays(0, 3)); }
void TfrmTodayRemind::btn4Click() { ShowBirthdays(BirthdayWithinDays(0, 7)); }
void TfrmTodayRemind::btn5Click() { ShowBirthdays(BirthdayBetween(dtp1->date(), dtp2->date())); }

// Reads with the stored condition and refills the grid. When the read fails, the method returns
// before touching the grid, so the earlier rows stay.
void TfrmTodayRemind::ShowBirthdayList() {
    const TOperator& op = *frmMain->a_Operator;
    if (!frmMain->dba.ReadDataset(BirthdayListSelect({op.f_RoleId(), op.f_DepartId()}, condition), Cds)) {
        Messages::show(this, QStringLiteral("读取会员生日数据失败，请稍候再试！"), kHint, Messages::Icon::Information);
        return;
    }
    ClearRz(ListGrid1);
    // The rows must be there before the loop writes to them, so the count is taken from the
    // dataset first.
    SetDataRowCount(ListGrid1, Cds.RecordCount());
    int row = 0;
    // The Num column is a whole number shown with two decimals, so 3 appears as "3.00".
    for (Cds.First(); !Cds.Eof(); Cds.Next())
        SetRowTexts(ListGrid1, row++,
                    {Trimmed(Cds, "CardId"), Trimmed(Cds, "Name"), Trimmed(Cds, "Mobile"),
                     QString::number(Cds.FieldByName("Num").AsInteger(), 'f', 2), Cds.FieldByName("Point").AsString(),
                     DateTimeText(Cds.FieldByName("Birthday"), DateFormats::ShortDate), Trimmed(Cds, "shopno")});
    // Both lists read into this one dataset, so it is closed once its rows are in the grid.
    Cds.Close();
}

// Checks the boxes in order and stops at the first bad one, so the operator gets one message at a
// time. Zero is accepted in both, and the two values are not compared with each other.
std::optional<NotSeenSearch> TfrmTodayRemind::TypedNotSeenSearch() {
    NotSeenSearch search;
    search.moreThan = DaysTyped(edt1);
    if (search.moreThan < 0) {
        Messages::show(this, QStringLiteral("查询天数1输入有误，请重新输入！"), kHint, Messages::Icon::Information);
        return std::nullopt;
    }
    search.fewerThan = DaysTyped(edt2);
    if (search.fewerThan < 0) {
        Messages::show(this, QStringLiteral("查询天数2输入有误，请重新输入！"), kHint, Messages::Icon::Information);
        return std::nullopt;
    }
    // Index 0 means all categories and -1 means an empty box; in both cases categoryId keeps its
    // default.
    if (cbbDepName->currentIndex() > 0) search.categoryId = cbbDepName->currentData().toInt();
    return search;
}

// Runs for the button and for Enter in the first box. Invalid input returns silently here because
// TypedNotSeenSearch has already shown the message.
void TfrmTodayRemind::btn9Click() {
    const std::optional<NotSeenSearch> search = TypedNotSeenSearch();
    if (!search) return;
    const TOperator& op = *frmMain->a_Operator;
    if (!frmMain->dba.ReadDataset(NotSeenListSelect({op.f_RoleId(), op.f_DepartId()}, *search), Cds)) {
        Messages::show(this, QStringLiteral("对不起，读取会员数据失败，请稍后再试！"), kHint,
                       Messages::Icon::Information);
        return;
    }
    // The old rows go only once the new ones have been read, as in ShowBirthdayList.
    ClearRz(ListGrid2);
    SetDataRowCount(ListGrid2, Cds.RecordCount());
    int row = 0;
    for (Cds.First(); !Cds.Eof(); Cds.Next())
        SetRowTexts(ListGrid2, row++,
                    {Trimmed(Cds, "cardid"), Trimmed(Cds, "name"), Trimmed(Cds, "mobile"),
                     Cds.FieldByName("point").AsString(),
                     DateTimeText(Cds.FieldByName("midqdtime"), DateFormats::DateTime), Trimmed(Cds, "DepName"),
                     Trimmed(Cds, "shopno")});
    Cds.Close();
}

// Exports from a select of its own rather than from the grid, with the condition of the last
// birthday choice. Changing the date pickers without clicking btn5 does not alter the export.
void TfrmTodayRemind::btn6Click() {
    const TOperator& op = *frmMain->a_Operator;
    ExportToFile(23, QStringLiteral("会员生日统计报表"), BirthdayExportSelect({op.f_RoleId(), op.f_DepartId()}, condition),
                 QStringLiteral("All Excel files (*.xls)*.xls"), kExportBusy);
}

// Uses the boxes as they stand now, so the export can differ from the grid if they were changed
// after the last search.
void TfrmTodayRemind::btn7Click() {
    const std::optional<NotSeenSearch> search = TypedNotSeenSearch();
    if (!search) return;
    const TOperator& op = *frmMain->a_Operator;
    ExportToFile(23, QStringLiteral("最近几天未来统计报表"), NotSeenExportSelect({op.f_RoleId(), op.f_DepartId()}, *search),
                 QStringLiteral("All Excel files (*.xls)*.xls"), kExportBusy);
}
