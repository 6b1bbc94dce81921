#include "app/ListView.h"

#include <QTreeWidget>

QTreeWidget* NewListView(QWidget* parent, const char* objectName, const QStringList& headers) {
    auto* view = new QTreeWidget(parent);
    view->setObjectName(objectName);
    view->setHeaderLabels(headers);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setIconSize(QSize(16, 16));
    // Grid lines: a tree view draws none of its own. Styled items lose the selection's
    // background, so it is named too.
    view->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    return view;
}
