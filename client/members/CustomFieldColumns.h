#pragma once
// The custom-field rows as the member windows read them back. Each names the
// Employee column of its field, and the windows splice that name into SQL text: a
// row whose name is not one the custom-field window could have created (changed
// behind the desk's back) is dropped, and the operator is told which.
#include <QString>

class QWidget;
class TClientDataSet;

// Reads `select` (a select of CustomField with its columns Field and FieldName) into `fields` and
// leaves out the rows whose Field is no plain identifier; false when the read fails.
bool ReadCustomFields(QWidget* window, const QString& select, TClientDataSet& fields);
