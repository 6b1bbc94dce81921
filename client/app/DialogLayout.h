#pragma once
// The settings dialogs' common frame: their form on top, OK and Cancel below it on the right.
#include <QString>

class QDialog;
class QLayout;
class QPushButton;

// Cancel rejects the dialog; what OK does is the caller's.
void LayOutFormDialog(QDialog* dialog, QLayout* form, QPushButton*& ok, const QString& okText, QPushButton*& cancel,
                      const QString& cancelText);
