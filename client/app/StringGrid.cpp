/*
 * Builds and fills read-only table grids whose rows stand for list entries. NewStringGrid fixes
 * the columns and starts with the empty list; SetDataRowCount then makes the rows, and SetRowTexts
 * fills them, so the count has to be set before the texts.
 */
#include "app/StringGrid.h"

#include <QHeaderView>
#include <QTableWidget>

QTableWidget* NewStringGrid(QWidget* parent, const char* objectName,
                            const std::vector<std::pair<QString, int>>& columns) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(objectName);
    grid->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const auto& [header, width] : columns) headers << header;
    grid->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < int(columns.size()); ++c) grid->setColumnWidth(c, columns[c].second);
    grid->verticalHeader()->setVisible(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetDataRowCount(grid, 0);
    return grid;
}

// Changes captions and widths only; the grid must already have at least this many columns.
void SetColumns(QTableWidget* grid, std::span<const GridColumn> columns) {
    for (int c = 0; c < int(columns.size()); ++c) {
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(columns[c].header)));
        grid->setColumnWidth(c, columns[c].width);
    }
}

QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* cell = grid->item(row, column);
    return cell ? cell->text() : QString();
}

void SetRowTexts(QTableWidget* grid, int row, const QStringList& texts) {
    // The grid owns its items, and setItem deletes the one it replaces, so a row can be filled
    // again without leaking.
    for (int c = 0; c < texts.size(); ++c) grid->setItem(row, c, new QTableWidgetItem(texts[c]));
}

void SetDataRowCount(QTableWidget* grid, int count) {
    if (count == 0) {
        grid->setRowCount(0);  // the empty row shows no stale texts
        grid->setRowCount(1);
        return;
    }
    // Rows that remain keep their old items: going from 5 to 2 leaves the texts of rows 0 and 1
    // until they are set again.
    grid->setRowCount(count);
}
