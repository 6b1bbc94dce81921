#pragma once
// The member category box of the log searches.
class QComboBox;
class QWidget;

// "所有分类" (data 0) first, then every category with its Id as data. A failed read is
// reported over `dialog` and leaves only the first entry.
void FillCategoryBox(QComboBox* box, QWidget* dialog);
