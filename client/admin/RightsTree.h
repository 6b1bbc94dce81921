#pragma once
// The rights string shown as a check tree: one node per position, in depth-first
// order. A parent stands for its window, its children for what can be done there.
// Checking or clearing a parent does the same to all its children; a checked child
// makes its parent at least partly checked, and a parent is fully checked only when
// all its children are. A partly checked parent grants its own position.
#include <QString>
#include <QTreeWidget>

class TRightsTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int RightsLength = 31;

    explicit TRightsTree(QWidget* parent = nullptr);

    // "1" for every checked or partly checked node, "0" for the others.
    QString GetRight() const;
    // Checks each node whose position holds anything but "0"; positions past the end stay unchecked.
    void SetRight(const QString& rights);

    // The node at a 1-based position.
    QTreeWidgetItem* Node(int position) const;

private:
    void NodeChanged(QTreeWidgetItem* node);
    void ShowParentState(QTreeWidgetItem* parent);
    QList<QTreeWidgetItem*> nodes_;  // depth-first
    bool propagating_ = false;
};
