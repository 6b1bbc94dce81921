#pragma once
// The custom member attributes: each is a row of CustomField and a real text
// column of Employee, created and dropped together.
#include "data/Entity_CustomField.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmCustomField : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustomField(QWidget* parent = nullptr);

    QLineEdit* edt1;    // attribute name
    QLineEdit* edt2;    // Employee column
    QComboBox* cbb1;    // type: 文本, 选择, 日期
    QLineEdit* edt4;    // choices, "|" between them
    QPushButton* btn1;  // 保  存
    QPushButton* btn2;  // 新增自定义字段
    QPushButton* btn3;  // 修改自定义字段
    QPushButton* btn4;  // 删除自定义字段
    // Row i shows FieldList->Get(i) until a delete; deleted fields stay in the list.
    QTableWidget* ListGrid;

    std::unique_ptr<TCustomFieldList> FieldList;
    int mode = 0;  // 0 the edits describe a new field, 1 the field being changed

    void FormShow();
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();
    void cbb1Change();

private:
    void Build();
    // Whether `column` may become a new Employee column; says why not itself.
    bool ColumnNameAccepted(const QString& column);
    void WriteRow(int row, const TCustomField& field);
};
