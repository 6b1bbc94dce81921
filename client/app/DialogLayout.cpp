/*
 * Creates both buttons, hands them back through the reference parameters, and stacks the form
 * above them in a layout installed on the dialog, so the dialog must not have a layout yet.
 */
#include "app/DialogLayout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void LayOutFormDialog(QDialog* dialog, QLayout* form, QPushButton*& ok, const QString& okText, QPushButton*& cancel,
                      const QString& cancelText, const char* okName, const char* cancelName) {
    ok = new QPushButton(okText, dialog);
    ok->setObjectName(okName);
    cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(cancelName);
    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width, pushing the buttons right.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
