#pragma once
// The member list: fifty members a page, filtered by a category of the tree or
// by one search column, sorted by a header click; from here members are added,
// changed, deleted, exported, credited points and given gifts.
#include "app/PagedGrid.h"

class QAction;
class QComboBox;
class QTreeWidget;

class TfrmEmpList : public TPagedWindow {
    Q_OBJECT
public:
    explicit TfrmEmpList(QWidget* owner);
    TfrmEmpList(QWidget* owner, QWidget* parent);

    QString condition;       // the category or search fragment in force
    QString conditionorder;  // the header ordering in force
    bool okorder = false;    // the next sortable header click sorts ascending
    QStringList strArr;      // the column expression behind each search item
    TClientDataSet cds2;     // the custom fields ("Field", "FieldName")

    QTreeWidget* tv1;
    QPushButton* BitBtn1;  // 新增
    QPushButton* BitBtn2;  // 修改
    QPushButton* BitBtn3;  // 删除
    QPushButton* BitBtn5;  // 导出信息
    QPushButton* BitBtn4;  // 自定义字段
    QComboBox* cbb1;
    QLineEdit* edt1;
    QPushButton* btn1;  // 搜索
    QLabel* lblTotalNum;
    QAction* N6;  // 添加积分
    QAction* N8;  // 积分礼品兑换
    // The list's names for the shared grid and page bar.
    QTableWidget*& ListGrid1 = ListGrid;
    QPushButton*& btn11 = btn5;
    QPushButton*& btn12 = btn6;
    QPushButton*& btn13 = btn7;
    QPushButton*& btn14 = btn8;
    QPushButton*& btn15 = btn9;

    void FormShow() override;
    void TreeviewShow();
    void FillFieldCbb();
    void showEmpList() { showSmsLogList(); }
    // A click on the header of column `column` (the grid's own row 0).
    void ListGrid1MouseDown(int column);
    void tv1Click();
    void btn1Click();
    void edt1KeyPress(QChar key);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void N6Click();
    void N8Click();

protected:
    QString SelectText() override;
    void FillRow(int row, TClientDataSet& page) override;
    QString ReadFailureMessage() const override;
    void ShowTotal() override;

private:
    void Build();
    // The editor in the tab "新增客户信息", opened there when the tab is new.
    class TfrmAddEmp* OpenEditorTab();
};
