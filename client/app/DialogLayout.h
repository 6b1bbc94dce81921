#pragma once
// The settings dialogs' common frame: their form on top, OK and Cancel below it on the right.
#include <QFormLayout>
#include <QString>

class QDialog;
class QLayout;
class QPushButton;

// A widget named `name` in a new row of `form`, after `label`.
template <class W>
W* AddFormRow(QWidget* owner, QFormLayout* form, const char* name, const QString& label) {
    auto* widget = new W(owner);
    widget->setObjectName(name);
    form->addRow(label, widget);
    return widget;
}

// Cancel rejects the dialog; what OK does is the caller's.
void LayOutFormDialog(QDialog* dialog, QLayout* form, QPushButton*& ok, const QString& okText, QPushButton*& cancel,
                      const QString& cancelText, const char* okName = "btnOk", const char* cancelName = "btnCancel");
