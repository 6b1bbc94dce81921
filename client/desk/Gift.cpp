/*
 * Shows the exchangeable gifts in a table and lets the operator add, change or delete them, each
 * action behind its own right check. FormShow reads the list and fills the table: an administrator
 * sees the gifts of every shop, others those of their own. The buttons write to the database first
 * and touch the table only after the write succeeded, so a failure leaves the rows as they were.
 * Change and delete take the gift from the selected row's text, while the list in memory feeds the
 * editor's duplicate test.
 */
#include "desk/Gift.h"

#include "app/FormRegistry.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/Rights.h"
#include "data/QuotedStr.h"
#include "data/RunInTransaction.h"
#include "desk/EdtGift.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

REGISTER_FORM_CLASS(TfrmGift, 28);

namespace {

const QString kInfo = QStringLiteral("提示");
// The order must match the header labels and the cell lists passed to ShowRow, since the handlers
// read the table back by these positions.
enum Column { Code, Name, Points, Exchanged, Remaining, Shop };

void Say(QWidget* parent, const QString& text) { Messages::show(parent, text, kInfo, Messages::Icon::Information); }

}  // namespace

TfrmGift::TfrmGift(QWidget* owner) : Tmain(owner) { Build(); }

TfrmGift::TfrmGift(QWidget* owner, QWidget* parent) : Tmain(owner, parent) { Build(); }

void TfrmGift::Build() {
    setWindowTitle(QStringLiteral("积分兑换礼品设置"));
    ListGrid = new QTableWidget(1, 6, this);
    ListGrid->setObjectName("ListGrid");
    // Selecting whole rows is what makes selectedRows in SelectedRow report a clicked row; it
    // returns only rows selected across all columns.
    ListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The change and delete handlers read their values from the cells, so typing in the table must
    // not be possible.
    ListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListGrid->verticalHeader()->setVisible(false);
    ListGrid->horizontalHeader()->setStretchLastSection(true);
    btn1 = new QPushButton(QStringLiteral("新增"), this);
    btn1->setObjectName("btn1");
    btn2 = new QPushButton(QStringLiteral("修改"), this);
    btn2->setObjectName("btn2");
    btn3 = new QPushButton(QStringLiteral("删除"), this);
    btn3->setObjectName("btn3");
    auto* title = new QLabel(QStringLiteral("积分兑换礼品设置"), this);
    title->setStyleSheet("font-size: 14pt; font-weight: bold;");
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    for (QPushButton* b : {btn1, btn2, btn3}) top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ListGrid, 1);
    connect(btn1, &QPushButton::clicked, this, &TfrmGift::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmGift::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TfrmGift::btn3Click);
}

// Leaves ExchangGiftList non-null on both paths, which btn1Click relies on when it adds to the
// list.
void TfrmGift::FormShow() {
    ListGrid->setHorizontalHeaderLabels({QStringLiteral("礼品编号"), QStringLiteral("礼品名称"),
                                         QStringLiteral("所需积分"), QStringLiteral("已兑换"),
                                         QStringLiteral("剩余数量"), QStringLiteral("分店编号")});
    const TOperator& op = *frmMain->a_Operator;
    // An empty condition reads the gifts of all shops.
    const QString condition = op.IsAdministrator() ? QString() : "ShopNo=" + QuotedStr(op.f_DepartId()) + " ";
    ExchangGiftList = TExchangGiftList::ReadFromDB(frmMain->dba, condition, "GiftCode");
    // The old rows go before the result is tested, so a failed read shows one blank row and no
    // outdated gifts.
    ListGrid->clearContents();
    ListGrid->setRowCount(1);
    if (!ExchangGiftList) {
        // Nothing to show: an empty list keeps the duplicate test and the buttons working.
        ExchangGiftList = std::make_unique<TExchangGiftList>();
        Messages::show(this, QStringLiteral("对不起，读取礼品列表失败，请稍后再试！"), kInfo,
                       Messages::Icon::Information);
        return;
    }
    // The table keeps at least one row: 0 gifts give one blank row, 3 gifts give 3.
    ListGrid->setRowCount(qMax(1, ExchangGiftList->Count()));
    for (int i = 0; i < ExchangGiftList->Count(); ++i) {
        const TExchangGift& g = *ExchangGiftList->Get(i);
        ShowRow(i, {g.f_GiftCode(), g.f_GiftName(), QString::number(g.f_Point()), QString::number(g.f_ExchangNum()),
                    QString::number(g.f_Number()), g.f_ShopNo()});
    }
}

// The table owns the items it is given and deletes the one it replaces, so filling a row again
// needs no cleanup.
void TfrmGift::ShowRow(int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) ListGrid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// A cell that was never filled has no item and reads as empty text, which is how blank rows are
// recognised.
QString TfrmGift::Cell(int row, int column) const {
    const QTableWidgetItem* item = ListGrid->item(row, column);
    return item ? item->text() : QString();
}

// Returns -1 both when nothing is selected and when the selected row is the blank one of an empty
// table, so callers need just one test.
int TfrmGift::SelectedRow() const {
    const auto rows = ListGrid->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    const int row = rows.first().row();
    return Cell(row, Code).isEmpty() ? -1 : row;
}

void TfrmGift::btn1Click() {
    if (!CheckRight(this, 29)) return;
    EnsureOpened();
    Tfrm_EdtGift editor(this);
    editor.mode = Tfrm_EdtGift::ModeNew;
    editor.ExchangGiftList = ExchangGiftList.get();
    if (editor.exec() != QDialog::Accepted) return;
    auto gift = std::make_unique<TExchangGift>();
    gift->set_f_GiftCode(editor.GiftCode);
    gift->set_f_GiftName(editor.GiftName);
    gift->set_f_Point(editor.GiftPoint);
    gift->set_f_Number(editor.GiftNumber);
    // A new gift belongs to the operator's own shop, also when an administrator adds it.
    gift->set_f_ShopNo(frmMain->a_Operator->f_DepartId());
    if (!gift->InsertToDB(frmMain->dba)) {
        Say(this, QStringLiteral("对不起，写入数据库时发生异常，未能正确写入，请稍候再试！"));
        return;
    }
    // The cells are gathered before the gift is moved into the list, because the pointer is null
    // afterwards and the shop number could no longer be read from it.
    const QStringList cells = {
        editor.GiftCode, editor.GiftName, QString::number(editor.GiftPoint), "0", QString::number(editor.GiftNumber),
        gift->f_ShopNo()};
    ExchangGiftList->add(std::move(gift));
    // The first gift takes the empty row an empty list shows.
    const int row = Cell(0, Code).isEmpty() ? 0 : ListGrid->rowCount();
    // With 3 filled rows the new gift goes to index 3 and the table grows to 4; on a blank table
    // it takes index 0 and the count stays 1.
    if (row == ListGrid->rowCount()) ListGrid->setRowCount(row + 1);
    ShowRow(row, cells);
}

void TfrmGift::btn2Click() {
    if (!CheckRight(this, 30)) return;
    const int row = SelectedRow();
    if (row < 0) return Say(this, QStringLiteral("请选择一条记录，再点击修改！"));
    // The exchanged count serves three times: to rebuild the total, as the lowest total the editor
    // accepts, and to work out the remainder shown after saving.
    const int exchanged = Cell(row, Exchanged).toInt();
    Tfrm_EdtGift editor(this);
    editor.mode = Tfrm_EdtGift::ModeChange;
    editor.ExchangGiftList = ExchangGiftList.get();
    editor.GiftCode = editor.OldGiftCode = Cell(row, Code);
    editor.GiftName = Cell(row, Name);
    editor.GiftPoint = Cell(row, Points).toInt();
    // The editor works on the total; the table keeps what remains of it.
    editor.GiftNumber = exchanged + Cell(row, Remaining).toInt();
    editor.MinimumTotal = exchanged;
    if (editor.exec() != QDialog::Accepted) return;
    TExchangGift gift;
    gift.set_f_GiftCode(editor.GiftCode);
    gift.set_f_GiftName(editor.GiftName);
    gift.set_f_Point(editor.GiftPoint);
    gift.set_f_ShopNo(frmMain->a_Operator->f_DepartId());
    TDBAccessor& dba = frmMain->dba;
    const QString where = "GiftCode=" + QuotedStr(Cell(row, Code));
    // What remains is worked out where it is kept: an exchange made while the editor
    // was open is not undone by this save.
    const bool saved =
        RunInTransaction(dba, [&] {
            return Outcome(dba, gift.UpdateToDB(dba, where) && dba.ExecuteCommand("update ExchangGift set Number=" +
                                                                                  QString::number(editor.GiftNumber) +
                                                                                  "-ExchangNum where " + where));
        }).code == 0;
    // Both updates must succeed for the save to count; otherwise the row keeps its old text.
    if (!saved) {
        Say(this, QStringLiteral("更新礼品数据库失败，请稍候再试！"));
        return;
    }
    // The remainder cannot be negative here, since the editor refuses a total below the exchanged
    // count.
    ShowRow(row, {editor.GiftCode, editor.GiftName, QString::number(editor.GiftPoint), QString::number(exchanged),
                  QString::number(editor.GiftNumber - exchanged), gift.f_ShopNo()});
}

// Counts the gift's exchange records in the operator's shop. An empty result means the count could
// not be read, which the caller must keep apart from "not used" so that a failed read never leads
// to a deletion.
std::optional<bool> TfrmGift::GiftIsUsed(const QString& giftCode) {
    TDBAccessor& dba = frmMain->dba;
    // The accessor is shared through the main form, so its timeout is put back before either
    // return; otherwise later commands would inherit the value set for this count.
    const int timeout = dba.TaskTimeout;
    dba.TaskTimeout = 60;
    bool exists = false;
    const bool read = dba.CheckValueExists({"select count(*) from ExchangLog where GoodsCode=" + QuotedStr(giftCode) +
                                            " and shopno=" + QuotedStr(frmMain->a_Operator->f_DepartId()) + " "},
                                           exists);
    dba.TaskTimeout = timeout;
    if (!read) return std::nullopt;
    return exists;
}

// Goes from right to selection, exchange records and confirmation before deleting; each step that
// fails ends the action with nothing changed.
void TfrmGift::btn3Click() {
    if (!CheckRight(this, 31)) return;
    const int row = SelectedRow();
    if (row < 0) return Say(this, QStringLiteral("请先选择一个礼品记录，再点击删除礼品！"));
    // The code is taken once, so the usage check and the delete statement work on the same gift.
    const QString code = Cell(row, Code);
    const std::optional<bool> used = GiftIsUsed(code);
    if (!used) {
        Messages::show(this, QStringLiteral("检查该礼品是否兑换过是出现异常！"), QStringLiteral("错误信息"),
                       Messages::Icon::Error);
        return;
    }
    if (*used) return Say(this, QStringLiteral("该礼品有兑换记录存在，不能删除！"));
    if (Messages::show(this, QStringLiteral("是否确认删除该礼品信息？"), QStringLiteral("删除确认？"),
                       Messages::Icon::Question, Messages::Buttons::OkCancel) != Messages::Answer::Ok)
        return;
    if (!frmMain->dba.ExecuteCommand("delete from ExchangGift where GiftCode=" + QuotedStr(code) + " ")) {
        Say(this, QStringLiteral("服务器礼品数据删除失败，请稍候重试！"));
        return;
    }
    Say(this, QStringLiteral("该礼品信息数据删除成功！"));
    // The last remaining row is blanked instead of removed, which keeps the empty row that
    // btn1Click fills with the next gift.
    if (ListGrid->rowCount() > 1)
        ListGrid->removeRow(row);
    else
        ListGrid->clearContents();
}
