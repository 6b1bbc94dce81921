#pragma once
// The desk's string grids on QTableWidget: a header row, whole-row
// selection, read-only cells. Data row i is list entry i; an empty list shows
// one empty row.
#include <QString>
#include <QStringList>
#include <span>
#include <utility>
#include <vector>

class QTableWidget;
class QWidget;

// A column as a window declares it: its caption (UTF-8) and width in pixels.
struct GridColumn {
    const char* header;
    int width;
};

// The captions and widths of the grid's first columns.size() columns.
void SetColumns(QTableWidget* grid, std::span<const GridColumn> columns);

// Columns as (header text, width in pixels).
QTableWidget* NewStringGrid(QWidget* parent, const char* objectName,
                            const std::vector<std::pair<QString, int>>& columns);
// Empty text for a cell that does not exist.
QString CellText(const QTableWidget* grid, int row, int column);
void SetRowTexts(QTableWidget* grid, int row, const QStringList& texts);
// `count` rows, or a single empty one when count is 0.
void SetDataRowCount(QTableWidget* grid, int count);
