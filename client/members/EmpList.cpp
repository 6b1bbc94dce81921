/*
 * Shows the members page by page beside a tree of categories, with searching, sorting, export, and
 * the ways into editing, deletion and points. The tree and the search both write condition, a
 * header click writes conditionorder, and SelectText builds the query of the grid from them. The
 * custom fields in cds2 supply the extra headers, the extra query columns and the extra cells, all
 * in the same order. FormShow must run first, as it reads those fields and resets filter, order
 * and page.
 */
#include "members/EmpList.h"

#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/Rights.h"
#include "app/StringGrid.h"
#include "data/QuotedStr.h"
#include "members/AddEmp.h"
#include "members/CustomField.h"
#include "members/CustomFieldColumns.h"
#include "members/EmpListQueries.h"
#include "shared/AddPoint.h"
#include "shared/Exchangpoint.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmEmpList, 7);

namespace {

const QString kHint = QStringLiteral("提示");
const QString kEditorTab = QStringLiteral("新增客户信息");

// A column's position here is its number throughout the file: handlers read the card from 1, the
// name from 4 and the points from 8. Moving one means changing kPageColumns, kCreateTimeColumn,
// kOrderings and those handlers along with it.
const GridColumn kColumns[] = {{"序号", 50},  {"卡号", 68},     {"卡面编号", 67},  {"类别", 61},
                               {"姓名", 70},  {"性别", 40},     {"年龄", 50},      {"签到次数", 70},
                               {"积分", 70},  {"会员等级", 70}, {"电话号码", 100}, {"介绍人", 80},
                               {"住址", 180}, {"备注", 120},    {"加入时间", 130}, {"分店编号", 60}};
// Also the size of kPageColumns: a name too many there does not compile, but one too few leaves a
// null pointer that FillRow would use as a field name.
constexpr int kFixedColumns = int(std::size(kColumns));

// The page's column behind each fixed grid column.
const char* const kPageColumns[kFixedColumns] = {"Id",      "CardId", "CardFaceNo", "DEPNAME",   "Name",   "Sex",
                                                 "Age",     "Num",    "Point",      "LevelName", "Mobile", "Reference",
                                                 "Address", "Remark", "CreateTime", "shopno"};
// Position of CreateTime in kPageColumns, counted from 0; FillRow formats that cell as a date and
// time.
constexpr int kCreateTimeColumn = 14;

// The text is what the operator picks. The expression goes unquoted into the condition, so it must
// be valid SQL and never something typed in.
struct SearchItem {
    const char* text;
    const char* expression;
};

// CreateTime must stay spelled exactly so: btn1Click compares the expression with that name to
// choose a search by day, and a table prefix would send it to the text search instead.
const SearchItem kSearchItems[] = {{"卡号", "CardId"},         {"所属类别", "Department.DepName"},
                                   {"姓名", "Name"},           {"手机号码", "Mobile"},
                                   {"加入时间", "CreateTime"}, {"介绍人", "Reference"},
                                   {"备注", "employee.remark"}};

// Ascending and descending ordering of the sortable columns.
struct Ordering {
    int column;
    const char* ascending;
    const char* descending;
};

// Columns without an entry cannot be sorted by. That includes the custom ones, which start at 16,
// right after the fixed columns.
const Ordering kOrderings[] = {
    {0, " order by Employee.Id ", " order by Employee.Id desc "},
    {1, " order by CardId ", " order by CardId desc "},
    {2, " order by CardFaceNo ", " order by CardFaceNo desc "},
    {6, " order by Age ", " order by Age desc "},
    {7, " order by num ", " order by num desc "},
    {8, " order by Point ", " order by Point desc "},
    {14, " order by Employee.CreateTime ", " order by Employee.CreateTime desc "},
};

QPushButton* NewToolButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setAutoDefault(false);
    return button;
}

PagedWindowStyle ListStyle() {
    PagedWindowStyle style;
    style.digitsOnlyPageNo = false;
    style.readFailureCaption = kHint;
    style.readFailureIcon = Messages::Icon::Information;
    style.goToCaption = kHint;
    return style;
}

}  // namespace

TfrmEmpList::TfrmEmpList(QWidget* owner) : TPagedWindow(owner, kColumns, ListStyle()) { Build(); }

TfrmEmpList::TfrmEmpList(QWidget* owner, QWidget* parent) : TPagedWindow(owner, parent, kColumns, ListStyle()) {
    Build();
}

// Runs once the base constructor has made the panels, the grid and the page buttons; it names and
// fills them, then moves them into a new arrangement.
void TfrmEmpList::Build() {
    setWindowTitle(QStringLiteral("学员信息列表"));

    BitBtn1 = NewToolButton(pnl1, "BitBtn1", QStringLiteral("新增"));
    BitBtn2 = NewToolButton(pnl1, "BitBtn2", QStringLiteral("修改"));
    BitBtn3 = NewToolButton(pnl1, "BitBtn3", QStringLiteral("删除"));
    BitBtn5 = NewToolButton(pnl1, "BitBtn5", QStringLiteral("导出信息"));
    BitBtn4 = NewToolButton(pnl1, "BitBtn4", QStringLiteral("自定义字段"));
    auto* tools = new QHBoxLayout(pnl1);
    tools->setContentsMargins(8, 4, 8, 4);
    for (auto* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn5, BitBtn4}) tools->addWidget(button);
    tools->addStretch();
    tools->addWidget(new QLabel(QStringLiteral("点击表头进行排序"), pnl1));

    ListGrid1->setObjectName("ListGrid1");
    // BitBtn3Click deletes every row between the first and the last selected one, so the selection
    // must not have gaps.
    ListGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // With this policy the grid offers its own actions as the context menu, in the order they are
    // added below.
    ListGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto addAction = [this](const QString& caption, void (TfrmEmpList::*handler)()) {
        auto* action = new QAction(caption, ListGrid1);
        connect(action, &QAction::triggered, this, handler);
        ListGrid1->addAction(action);
        return action;
    };
    addAction(QStringLiteral("新建"), &TfrmEmpList::BitBtn1Click);
    addAction(QStringLiteral("修改"), &TfrmEmpList::BitBtn2Click);
    addAction(QStringLiteral("删除"), &TfrmEmpList::BitBtn3Click);
    auto* separator = new QAction(ListGrid1);
    separator->setSeparator(true);
    ListGrid1->addAction(separator);
    N6 = addAction(QStringLiteral("添加积分"), &TfrmEmpList::N6Click);
    N8 = addAction(QStringLiteral("积分礼品兑换"), &TfrmEmpList::N8Click);

    const std::pair<QPushButton*, const char*> pageButtons[] = {
        {btn11, "btn11"}, {btn12, "btn12"}, {btn13, "btn13"}, {btn14, "btn14"}, {btn15, "btn15"}};
    for (const auto& [button, name] : pageButtons) button->setObjectName(name);
    lblTotalNum = new QLabel(pnl2);
    lblTotalNum->setObjectName("lblTotalNum");
    auto* bar = static_cast<QHBoxLayout*>(pnl2->layout());
    // Puts the total just before the last item already in the bar.
    bar->insertWidget(bar->count() - 1, lblTotalNum);

    auto* search = new QWidget(this);
    search->setObjectName("pnlSearch");
    cbb1 = new QComboBox(search);
    cbb1->setObjectName("cbb1");
    cbb1->setMinimumWidth(120);
    edt1 = new QLineEdit(search);
    edt1->setObjectName("edt1");
    btn1 = NewToolButton(search, "btn1", QStringLiteral("搜索"));
    btn1->setFlat(false);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(6, 2, 6, 2);
    searchRow->addWidget(new QLabel(QStringLiteral("查询项目"), search));
    searchRow->addWidget(cbb1);
    searchRow->addWidget(new QLabel(QStringLiteral("查询内容"), search));
    searchRow->addWidget(edt1, 1);
    searchRow->addWidget(btn1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName("pnlBottom");
    bottom->setFixedHeight(73);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(0);
    bottomColumn->addWidget(pnl2);
    bottomColumn->addWidget(search);

    // The shared grid and bars move to the right of the category tree.
    delete layout();
    // Deleting a layout does not delete the widgets in it. The panels and the grid live on, and
    // adding them to the column below makes them children of this new widget.
    auto* right = new QWidget(this);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(pnl1);
    rightColumn->addWidget(ListGrid1, 1);
    rightColumn->addWidget(bottom);

    tv1 = new QTreeWidget(this);
    tv1->setObjectName("tv1");
    tv1->setHeaderHidden(true);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tv1);
    splitter->addWidget(right);
    // Extra width goes to the grid side when the window grows; the tree keeps its width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({249, 900});
    // Possible only because the former layout was deleted above: Qt does not install a second
    // layout on a widget that already has one.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmEmpList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmEmpList::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmEmpList::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmEmpList::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TfrmEmpList::BitBtn5Click);
    connect(btn1, &QPushButton::clicked, this, &TfrmEmpList::btn1Click);
    // Return arrives as a signal without a key, so the character 13 that edt1KeyPress tests for is
    // supplied here.
    connect(edt1, &QLineEdit::returnPressed, this, [this] { edt1KeyPress(QChar(13)); });
    connect(tv1, &QTreeWidget::itemClicked, this, &TfrmEmpList::tv1Click);
    connect(ListGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmEmpList::ListGrid1MouseDown);
    // Qt drops the row and column of the signal; BitBtn2Click works on the current row.
    connect(ListGrid1, &QTableWidget::cellDoubleClicked, this, &TfrmEmpList::BitBtn2Click);
}

// The custom fields must be read before the columns are laid out, and both before the first page
// is filled. Each run returns to page 1 without filter or ordering.
void TfrmEmpList::FormShow() {
    TreeviewShow();
    FillFieldCbb();
    // Shrinks to the fixed columns first, so that headers of custom fields that no longer exist
    // disappear. Two custom fields then give 18 columns, with their headers at 16 and 17.
    ListGrid1->setColumnCount(kFixedColumns);
    SetColumns(ListGrid1, kColumns);
    // Not active while the custom fields have never been read; the grid then does with its fixed
    // columns.
    if (cds2.Active()) {
        ListGrid1->setColumnCount(kFixedColumns + cds2.RecordCount());
        int c = kFixedColumns;
        for (cds2.First(); !cds2.Eof(); cds2.Next())
            ListGrid1->setHorizontalHeaderItem(c++, new QTableWidgetItem(cds2.FieldByName("FieldName").AsString()));
    }
    RowsPerPage11 = 50;
    AllPages11 = 0;
    CurrentPage11 = 1;
    condition.clear();
    conditionorder.clear();
    okorder = false;
    showEmpList();
}

// Only the category nodes have a parent and carry an ID in UserRole. The root has neither, which
// is how tv1Click knows that it stands for all categories. It is added before the read and
// remains, alone, when that fails.
void TfrmEmpList::TreeviewShow() {
    tv1->clear();
    auto* root = new QTreeWidgetItem(tv1, {QStringLiteral("所有类别")});
    TClientDataSet categories;
    if (!frmMain->dba.ReadDataset("select Id,DEPName from DEPARTMENT order by Id", categories)) {
        Messages::show(this, QStringLiteral("读取会员资料失败，请稍候再试！"), kHint, Messages::Icon::Information);
        return;
    }
    for (categories.First(); !categories.Eof(); categories.Next()) {
        auto* node = new QTreeWidgetItem(root, {categories.FieldByName("DEPName").AsString()});
        node->setData(0, Qt::UserRole, categories.FieldByName("Id").AsString());
    }
    tv1->expandAll();
}

// Keeps strArr and the combo box in step: entry i of one belongs to item i of the other, with the
// seven fixed items at 0 to 6 and the first custom field at 7. A failed read returns before either
// is touched.
void TfrmEmpList::FillFieldCbb() {
    if (!ReadCustomFields(this, "select Field,FieldName from CustomField Order by Id", cds2)) {
        Messages::show(this, QStringLiteral("对不起，读取自定义字段信息失败，请稍后再试！"), kHint,
                       Messages::Icon::Information);
        return;
    }
    strArr.clear();
    cbb1->clear();
    for (const SearchItem& item : kSearchItems) {
        strArr << QString::fromUtf8(item.expression);
        cbb1->addItem(QString::fromUtf8(item.text), strArr.back());
    }
    for (cds2.First(); !cds2.Eof(); cds2.Next()) {
        // This name becomes part of the SQL text of a search. ReadCustomFields has already dropped
        // the rows whose name is no plain identifier.
        strArr << cds2.FieldByName("Field").AsString();
        cbb1->addItem(cds2.FieldByName("FieldName").AsString(), strArr.back());
    }
    cbb1->setCurrentIndex(0);
}

// Puts a comma before each custom column, so fields named Height and School give ",Height,School";
// with no custom fields the text is empty. The role and department of the operator go into the
// query as well.
QString TfrmEmpList::SelectText() {
    QString customColumns;
    if (cds2.Active())
        for (cds2.First(); !cds2.Eof(); cds2.Next()) customColumns += "," + cds2.FieldByName("Field").AsString();
    return EmpListSelect(frmMain->a_Operator->f_RoleId(), frmMain->a_Operator->f_DepartId(), customColumns, condition,
                         conditionorder);
}

// The cells must follow the order of the headers: the fixed columns, then the custom ones as cds2
// lists them. Each call runs cds2 to its end, so a caller must not be in the middle of walking it.
void TfrmEmpList::FillRow(int row, TClientDataSet& page) {
    QStringList cells;
    for (int c = 0; c < kFixedColumns; ++c) {
        const TField field = page.FieldByName(kPageColumns[c]);
        // Formatted here so that the seconds are shown the same way everywhere; a null has no time
        // to format and takes the plain text path.
        cells << (c == kCreateTimeColumn && !field.IsNull() ? field.AsDateTime().toString("yyyy-MM-dd HH:mm:ss")
                                                            : field.AsString());
    }
    if (cds2.Active())
        for (cds2.First(); !cds2.Eof(); cds2.Next())
            cells << page.FieldByName(cds2.FieldByName("Field").AsString()).AsString();
    SetRowTexts(ListGrid1, row, cells);
}

QString TfrmEmpList::ReadFailureMessage() const {
    return QStringLiteral("从服务器读会员列表失败，请检查应用服务器是否正常，稍后再试！");
}

void TfrmEmpList::ShowTotal() { lblTotalNum->setText(QStringLiteral("合计：%1个").arg(AllRecords)); }

// The first click after FormShow sorts descending, since okorder is false, and the next one
// ascending. The flag is shared by all columns: after one click on the card column, a first click
// on the age column sorts ascending. A column missing from kOrderings keeps the previous ordering.
// The current page number is left as it is.
void TfrmEmpList::ListGrid1MouseDown(int column) {
    for (const Ordering& o : kOrderings)
        if (o.column == column) conditionorder = QString::fromLatin1(okorder ? o.ascending : o.descending);
    showEmpList();
    okorder = !okorder;
}

// Replaces whatever condition the search had set, so category and search do not combine. The root
// clears the filter. The text begins with "and" because it continues an existing where clause.
void TfrmEmpList::tv1Click() {
    QTreeWidgetItem* node = tv1->currentItem();
    if (!node) return;
    if (!node->parent())
        condition.clear();
    else
        condition = " and DEPARTMENT.Id=" + QuotedStr(node->data(0, Qt::UserRole).toString()) + " ";
    // The new result may have fewer pages than the one being shown.
    CurrentPage11 = 1;
    showEmpList();
}

// Replaces the condition of the tree, so the search covers all categories whichever node is
// selected.
void TfrmEmpList::btn1Click() {
    // Without search items there is nothing to search by.
    if (cbb1->currentIndex() < 0) return;
    const QString expression = strArr.value(cbb1->currentIndex());
    const QString value = edt1->text().trimmed();
    // A stored time has hours and minutes and would not equal a bare day; counting the days
    // between the two finds a member who joined at 18:30 on the day entered. Other items match
    // anywhere in the text: 王 under 姓名 gives Name like '%王%'. An empty entry matches every row
    // whose column is not null.
    if (expression == QLatin1String("CreateTime"))
        condition = " and  datediff(day,CreateTime," + QuotedStr(value) + ")=0 ";
    else
        condition = " and " + expression + " like " + QuotedStr("%" + value + "%") + " ";
    CurrentPage11 = 1;
    showEmpList();
}

void TfrmEmpList::edt1KeyPress(QChar key) {
    if (key == QChar(13)) btn1Click();
}

// Null when no tab was opened or when it holds another class, so both callers test the result.
TfrmAddEmp* TfrmEmpList::OpenEditorTab() {
    return qobject_cast<TfrmAddEmp*>(frmMain->OpenInTab(kEditorTab, "TfrmAddEmp"));
}

void TfrmEmpList::BitBtn1Click() {
    if (!CheckRight(this, 8)) return;
    // An editor that is already open is left alone, whatever is being entered in it; mode is set
    // only on a new one.
    if (frmMain->findpage(kEditorTab) >= 0) return;
    if (auto* editor = OpenEditorTab()) editor->mode = 0;
}

// Loads the card of the current row into the editor tab, reusing an open one. The card number, not
// the row, is handed over, so a later refresh of the grid does not matter to the editor.
void TfrmEmpList::BitBtn2Click() {
    if (!CheckRight(this, 9)) return;
    const QString card = CellText(ListGrid1, ListGrid1->currentRow(), 1);
    if (card.isEmpty()) {
        Messages::show(this, QStringLiteral("请先选中需要修改信息的会员，再点击修改！"), kHint,
                       Messages::Icon::Information);
        return;
    }
    const QString c = card.trimmed();
    const int tab = frmMain->findpage(kEditorTab);
    TfrmAddEmp* editor = nullptr;
    if (tab >= 0) {
        // An open tab gives only its page widget, so the editor is looked up among the children by
        // class and object name. If none matches, the pointer stays null and nothing happens.
        for (auto* candidate : frmMain->rzpgcntrl1->widget(tab)->findChildren<TfrmAddEmp*>())
            if (candidate->objectName().compare("frmAddEmp", Qt::CaseInsensitive) == 0) editor = candidate;
    } else {
        editor = OpenEditorTab();
    }
    if (!editor) return;
    editor->CardId = c;
    // Mode 1 marks a change, where BitBtn1Click sets 0 for a new member.
    editor->mode = 1;
    editor->ShowEmpInfo(c);
}

void TfrmEmpList::BitBtn3Click() {
    if (!CheckRight(this, 10)) return;
    if (CellText(ListGrid1, ListGrid1->currentRow(), 1).trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("请先选中需要删除的会员记录！"), kHint, Messages::Icon::Information);
        return;
    }
    if (Messages::show(this, QStringLiteral("您确定删除选中的会员资料吗？"), kHint, Messages::Icon::Question,
                       Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    // Starts from the current row, so that one row is covered even if no range is reported, and
    // widens to the outermost selected rows. With row 4 current and rows 2 to 4 selected, top
    // becomes 2 and bottom 4: three statements.
    int top = ListGrid1->currentRow();
    int bottom = top;
    for (const QTableWidgetSelectionRange& range : ListGrid1->selectedRanges()) {
        top = std::min(top, range.topRow());
        bottom = std::max(bottom, range.bottomRow());
    }
    QStringList statements;
    for (int row = top; row <= bottom; ++row)
        statements << "DELETE FROM EMPLOYEE WHERE CardId=" + QuotedStr(CellText(ListGrid1, row, 1).trimmed()) + " ";
    // The statements go to the database as one batch with one result, so a failure is reported for
    // the whole selection and not by row.
    if (!frmMain->dba.ExecuteBatchSql(statements)) {
        Messages::show(this, QStringLiteral("删除该会员资料失败，请稍候再试！"), kHint, Messages::Icon::Information);
        return;
    }
    Messages::show(this, QStringLiteral("删除会员信息资料成功！"), kHint, Messages::Icon::Information);
    showEmpList();
}

void TfrmEmpList::BitBtn4Click() {
    if (!CheckRight(this, 12)) return;
    TfrmCustomField fields(this);
    fields.exec();
}

// Uses the condition behind the grid, so the export follows the current category or search.
// Neither the chosen ordering nor the custom columns are passed on.
void TfrmEmpList::BitBtn5Click() {
    ExportToFile(11, QStringLiteral("会员信息"),
                 EmpListExportSelect(frmMain->a_Operator->f_RoleId(), frmMain->a_Operator->f_DepartId(), condition),
                 QStringLiteral("Excel files (*.xls)|*.xls|xlsx files(*.xlsx)|*.xlsx"));
}

// An empty first cell means that no member row is current. Card and name reach the dialog through
// its labels and must be set before exec; the page is reread only if the dialog reports through
// execute that it did something.
void TfrmEmpList::N6Click() {
    const int row = ListGrid1->currentRow();
    if (CellText(ListGrid1, row, 0).isEmpty()) {
        Messages::show(this, QStringLiteral("请先选中需要添加积分的会员！"), kHint, Messages::Icon::Information);
        return;
    }
    TfrmAddPoint dialog(this);
    dialog.lblCardNo->setText(CellText(ListGrid1, row, 1));
    dialog.lblName->setText(CellText(ListGrid1, row, 4));
    dialog.exec();
    if (dialog.execute) showEmpList();
}

void TfrmEmpList::N8Click() {
    const int row = ListGrid1->currentRow();
    if (CellText(ListGrid1, row, 0).isEmpty()) {
        Messages::show(this, QStringLiteral("请先选中需要积分兑换礼品的会员！"), kHint, Messages::Icon::Information);
        return;
    }
    TfrmExchangpoint dialog(this);
    dialog.lblCardNo->setText(CellText(ListGrid1, row, 1));
    dialog.lblName->setText(CellText(ListGrid1, row, 4));
    // The points as of the last read of this page, not fetched anew for the dialog.
    dialog.lblPoint->setText(CellText(ListGrid1, row, 8));
    dialog.exec();
    if (dialog.execute) showEmpList();
}
