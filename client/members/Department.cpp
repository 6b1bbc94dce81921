/*
 * Lists the member categories and lets the operator add, change and delete them. ShowDep fills the
 * list and the tree in the same order, so the index of the selected item leads straight to its
 * entity. The editor dialog only collects values; the writing is done here, through the shared
 * database accessor of the main window. Adding and deleting reread everything afterwards, while a
 * change updates one entry and its row in place.
 */
#include "members/Department.h"

#include "app/FormRegistry.h"
#include "app/ListView.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "members/EdtDepartment.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmDepartment, 14);

namespace {

const QString kNotice = QStringLiteral("操作提示");
const QString kError = QStringLiteral("错误");
const QString kErrorInfo = QStringLiteral("错误信息");

}  // namespace

TfrmDepartment::TfrmDepartment(QWidget* owner) : Tmain(owner) { Build(); }

TfrmDepartment::TfrmDepartment(QWidget* owner, QWidget* parent) : Tmain(owner, parent) { Build(); }

void TfrmDepartment::Build() {
    setWindowTitle(QStringLiteral("会员类别管理"));
    DepList = std::make_unique<TDepartmentList>();
    il1 = QIcon(QStringLiteral(":/toolbar/department.png"));

    auto* pnl1 = new QWidget(this);
    pnl1->setObjectName("pnl1");
    pnl1->setFixedHeight(41);
    pnl1->setAutoFillBackground(true);
    pnl1->setStyleSheet("QWidget#pnl1 { background: rgb(166, 202, 240); }");  // sky blue
    auto button = [pnl1](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, pnl1);
        b->setObjectName(name);
        b->setMinimumWidth(75);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("新增"));
    BitBtn2 = button("BitBtn2", QStringLiteral("修改"));
    BitBtn3 = button("BitBtn3", QStringLiteral("删除"));
    auto* tools = new QHBoxLayout(pnl1);
    tools->setContentsMargins(8, 0, 8, 0);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) tools->addWidget(b);
    tools->addStretch();

    lv1 = NewListView(
        this, "lv1",
        {QStringLiteral("类别编号"), QStringLiteral("类别名称"), QStringLiteral("拼音简码"), QStringLiteral("序号")});
    lv1->header()->setStretchLastSection(false);
    const int widths[] = {100, 200, 100, 80};
    for (int c = 0; c < 4; ++c) lv1->setColumnWidth(c, widths[c]);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl1);
    layout->addWidget(lv1, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDepartment::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmDepartment::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmDepartment::BitBtn3Click);
}

void TfrmDepartment::FormShow() { ShowDep(); }

// Clears the items before reading, so a failed read leaves neither rows nor entries. DepList is
// replaced each time: a pointer to the old list must not be used after this call.
void TfrmDepartment::ShowDep() {
    lv1->clear();
    // No filter, sorted by Id. BitBtn1Click relies on this order when it searches from the end for
    // the category just added.
    DepList = TDepartmentList::ReadFromDB(frmMain->dba, {}, QStringLiteral("Id"));
    if (!DepList) {
        // An empty window rather than a stale one: every row it shows can be changed by its ID.
        DepList = std::make_unique<TDepartmentList>();
        Messages::show(this, QStringLiteral("对不起，读取会员类别失败，请稍后再试！"), kErrorInfo,
                       Messages::Icon::Error);
        return;
    }
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < DepList->Count(); ++i) {
        const TDepartment& category = *DepList->Get(i);
        auto* item = new QTreeWidgetItem(
            QStringList{category.f_DepId(), category.f_DepName(), category.f_PY(), QString::number(category.f_ID())});
        item->setIcon(0, il1);
        items << item;
    }
    lv1->addTopLevelItems(items);  // in one batch
}

// Goes by the selection, not by the current item, which can exist without being selected. The -1
// is passed on to DepList->Get by the callers, which then test the result for null.
int TfrmDepartment::SelectedIndex() const {
    const auto selected = lv1->selectedItems();
    return selected.isEmpty() ? -1 : lv1->indexOfTopLevelItem(selected.first());
}

// Leaves the fourth column alone: it holds the ID, which a change does not alter. The index must
// be that of an existing item, since the item is used without a test.
void TfrmDepartment::ShowItem(int index, const TDepartment& category) {
    QTreeWidgetItem* item = lv1->topLevelItem(index);
    item->setText(0, category.f_DepId());
    item->setText(1, category.f_DepName());
    item->setText(2, category.f_PY());
}

// Lets the editor collect the values, inserts them as a new entity, then rereads the list and
// selects the new row.
void TfrmDepartment::BitBtn1Click() {
    EnsureOpened();
    Tfrm_EdtDepartment editor(this);
    // The editor only borrows the list for its duplicate test. That works because exec returns
    // before ShowDep replaces the list.
    editor.DepList = DepList.get();
    editor.mode = Tfrm_EdtDepartment::ModeNew;
    editor.exec();
    if (!editor.execute) return;
    TDepartment category;
    category.set_f_DepId(editor.DepId);
    category.set_f_DepName(editor.DepName);
    category.set_f_PY(editor.PY);
    if (!category.InsertToDB(frmMain->dba)) {
        Messages::show(this, QStringLiteral("对不起，将分类记录写入数据库时发生异常，未能正确写入，请稍后重试！"),
                       kError, Messages::Icon::Error);
        return;
    }
    // Read again so that the new category carries the ID a change is addressed by.
    ShowDep();
    // The new category is the last of its number: IDs grow.
    for (int i = DepList->Count() - 1; i >= 0; --i) {
        // If the reread failed, the list is empty, the loop does not run and nothing gets
        // selected, although the category has been stored.
        if (DepList->Get(i)->f_DepId() == editor.DepId) {
            lv1->setCurrentItem(lv1->topLevelItem(i));
            break;
        }
    }
}

void TfrmDepartment::BitBtn2Click() {
    const int index = SelectedIndex();
    // Without a selection the index is -1; the test below counts on Get answering null for it.
    TDepartment* category = DepList->Get(index);
    if (!category) {
        Messages::show(this, QStringLiteral("对不起，请先选中需要修改的记录！"), kNotice, Messages::Icon::Error);
        return;
    }
    Tfrm_EdtDepartment editor(this);
    editor.DepList = DepList.get();
    editor.mode = Tfrm_EdtDepartment::ModeChange;
    editor.DepId = category->f_DepId();
    editor.DepName = category->f_DepName();
    editor.PY = category->f_PY();
    editor.exec();
    if (!editor.execute) return;
    // The edits go into a copy, so a failed update leaves the list entry and its row as they were.
    // CloneTo comes first to carry over the ID and whatever else the editor does not show; the
    // setters then replace the edited values.
    TDepartment changed;
    category->CloneTo(changed);
    changed.set_f_DepId(editor.DepId);
    changed.set_f_DepName(editor.DepName);
    changed.set_f_PY(editor.PY);
    changed.set_f_Password(editor.Password);
    // Addressed by ID because the category number may be the very thing that was changed.
    if (!changed.UpdateToDB(frmMain->dba, "Id=" + QString::number(changed.f_ID()) + " ")) {
        Messages::show(this, QStringLiteral("对不起，将类别记录更新到数据库时发生异常，未能正确写入，请稍后重试！"),
                       kError, Messages::Icon::Error);
        return;
    }
    // The list keeps what the database holds only once the write has succeeded.
    changed.CloneTo(*category);
    ShowItem(index, *category);
}

// Deletes in four steps: test for members, ask, delete under the same condition, and test again if
// no row went. The repeated test is there to tell the operator why nothing was deleted.
void TfrmDepartment::BitBtn3Click() {
    const int index = SelectedIndex();
    const TDepartment* category = DepList->Get(index);
    if (!category) {
        Messages::show(this, QStringLiteral("对不起，请先选中需要删除的记录！"), kNotice, Messages::Icon::Error);
        return;
    }
    // Members refer to their category by its ID; a category that members belong to stays.
    const QString id = QString::number(category->f_ID());
    TDBAccessor& dba = frmMain->dba;
    // True means stop, and the operator has already been told why: either members exist or the
    // count could not be read. A failed count thus blocks the deletion instead of passing for
    // zero. The captures by reference hold because the lambda is called only inside this method.
    const auto refuseIfUsed = [this, &dba, &id] {
        QString members;
        if (!dba.ExecuteSql("select count(*) from Employee where DepId=" + id, &members)) {
            Messages::show(this, QStringLiteral("对不起，访问远程数据库时发生异常，请稍后再试！"), kErrorInfo,
                           Messages::Icon::Error);
            return true;
        }
        // The count arrives as text; text that is no number converts to 0 and would pass as
        // unused.
        if (members.toInt() < 1) return false;
        Messages::show(this, QStringLiteral("对不起，在您指定要删除的会员类别下已经存在会员记录，不能删除该类别！"),
                       kNotice, Messages::Icon::Information);
        return true;
    };
    // Tested before the question, so that nobody is asked to confirm a deletion that will be
    // refused.
    if (refuseIfUsed()) return;
    if (Messages::show(this, QStringLiteral("确定删除该分类信息吗？"), QStringLiteral("提示"), Messages::Icon::Question,
                       Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    // By ID, since category numbers compare without regard to case in the database and
    // could name categories besides the selected one; and only while no member has it,
    // should another desk have given it to one since the test above.
    int deleted = 0;
    // For ID 7 the condition reads ID=7 and not exists(select * from Employee where DepId=7), so
    // test and deletion are one statement. Success only means that it ran; whether a row went is
    // told by the count in deleted.
    if (!dba.ExecuteCommand(
            "delete from Department where ID=" + id + " and not exists(select * from Employee where DepId=" + id + ") ",
            &deleted)) {
        Messages::show(this, QStringLiteral("对不起，从数据库删除失败，本次操作无效！"), kErrorInfo,
                       Messages::Icon::Error);
        return;
    }
    // Nothing deleted: a member took the category meanwhile, or it was gone already.
    if (deleted == 0 && refuseIfUsed()) return;
    // Also reached with no row deleted and no members found: the category was gone already, and
    // the reread takes it off the screen.
    ShowDep();
    Messages::show(nullptr, QStringLiteral("删除成功！"), QString(), Messages::Icon::None);  // centred on the screen
}
