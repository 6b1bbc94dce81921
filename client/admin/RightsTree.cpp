/*
 * Translates between a rights string and a tree of check boxes. The constructor flattens the
 * two-level table into nodes_, whose index is the position in the string, and GetRight and
 * SetRight walk that list. User clicks arrive through itemChanged in NodeChanged, which carries
 * the state down to the children or up to the parent.
 */
#include "admin/RightsTree.h"

#include <QSignalBlocker>

namespace {

struct RightsNode {
    const char* caption;
    std::initializer_list<const char*> children;
};

// The functions in the order of their positions: each parent is followed by its children.
const RightsNode kNodes[] = {
    {"登录密码修改", {}},
    {"部门设置", {}},
    {"角色设置", {}},
    {"操作员设置", {}},
    {"数据库备份恢复", {}},
    {"使用单位设置", {}},
    {"会员信息列表", {"新增", "修改", "删除", "导出信息", "自定义字段"}},
    {"会员等级设置", {}},
    {"会员类别设置", {}},
    {"开始签到", {}},
    {"签到统计", {"报表查看", "报表导出"}},
    {"礼品兑换统计", {}},
    {"手工添加积分记录", {}},
    {"今日提醒", {"数据查询", "数据导出"}},
    {"短信群发", {}},
    {"短信发送记录", {}},
    {"系统参数设置", {}},
    {"签到明细统计", {}},
    {"礼品设置", {"新增", "修改", "删除"}},
};

QTreeWidgetItem* NewNode(const char* caption) {
    auto* node = new QTreeWidgetItem(QStringList{QString::fromUtf8(caption)});
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    node->setCheckState(0, Qt::Unchecked);
    return node;
}

}  // namespace

TRightsTree::TRightsTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("tvRights");
    setHeaderHidden(true);
    for (const RightsNode& n : kNodes) {
        QTreeWidgetItem* top = NewNode(n.caption);
        addTopLevelItem(top);
        // Appending the parent and then its children fixes the positions: "会员信息列表" is 7, its
        // children are 8 to 12, and "会员等级设置" is 13. Inserting or moving a table entry would shift
        // the meaning of stored strings.
        nodes_ << top;
        for (const char* child : n.children) {
            QTreeWidgetItem* node = NewNode(child);
            top->addChild(node);
            nodes_ << node;
        }
    }
    // 19 parents and 12 children make 31.
    Q_ASSERT(nodes_.size() == RightsLength);
    expandAll();
    // Connected after the nodes are built, so that building them does not set off the propagation.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) { NodeChanged(node); });
}

// Positions outside 1 to 31 give null.
QTreeWidgetItem* TRightsTree::Node(int position) const { return nodes_.value(position - 1); }

QString TRightsTree::GetRight() const {
    QString rights;
    for (const QTreeWidgetItem* node : nodes_) rights += node->checkState(0) == Qt::Unchecked ? '0' : '1';
    return rights;
}

void TRightsTree::SetRight(const QString& rights) {
    // Keeps NodeChanged out while loading; otherwise setting a parent would overwrite its
    // children, and a denied action under a granted window would be lost.
    const QSignalBlocker quiet(this);
    for (int i = 0; i < nodes_.size(); ++i)
        nodes_[i]->setCheckState(0, i < rights.size() && rights.at(i) != '0' ? Qt::Checked : Qt::Unchecked);
    // A granted window with some of its actions denied shows partly checked.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        // A denied parent stays unchecked here even when the string grants some of its children.
        if (top->checkState(0) == Qt::Unchecked || top->childCount() == 0) continue;
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->checkState(0) == Qt::Unchecked) top->setCheckState(0, Qt::PartiallyChecked);
    }
}

void TRightsTree::NodeChanged(QTreeWidgetItem* node) {
    // Setting a check state below emits itemChanged again; the flag stops those nested calls from
    // propagating in turn.
    if (propagating_) return;
    propagating_ = true;
    if (QTreeWidgetItem* parent = node->parent()) {
        ShowParentState(parent);
    } else if (node->checkState(0) != Qt::PartiallyChecked) {
        for (int c = 0; c < node->childCount(); ++c) node->child(c)->setCheckState(0, node->checkState(0));
    }
    propagating_ = false;
}

void TRightsTree::ShowParentState(QTreeWidgetItem* parent) {
    // With 2 of 5 children checked the parent becomes partly checked, with 5 of 5 fully. With none
    // checked, a parent that was granted stays partly checked and an unchecked one is left alone.
    int checked = 0;
    for (int c = 0; c < parent->childCount(); ++c) checked += parent->child(c)->checkState(0) == Qt::Checked;
    if (checked == parent->childCount())
        parent->setCheckState(0, Qt::Checked);
    else if (checked > 0 || parent->checkState(0) != Qt::Unchecked)
        // The window stays granted when its last action is cleared; clearing the parent denies it.
        parent->setCheckState(0, Qt::PartiallyChecked);
}
