#pragma once
// The member categories: number, name and pinyin short code of each. Members
// refer to a category by its ID.
#include "app/UBaseForm.h"
#include "data/Entity_Department.h"

#include <QIcon>
#include <memory>

class QPushButton;
class QTreeWidget;

class TfrmDepartment : public Tmain {
    Q_OBJECT
public:
    explicit TfrmDepartment(QWidget* owner);
    TfrmDepartment(QWidget* owner, QWidget* parent);

    QPushButton* BitBtn1;  // 新增
    QPushButton* BitBtn2;  // 修改
    QPushButton* BitBtn3;  // 删除
    // Item i shows DepList->Get(i).
    QTreeWidget* lv1;

    // The categories read at the last refresh, in Id order.
    std::unique_ptr<TDepartmentList> DepList;

    void FormShow() override;
    void ShowDep();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    void Build();
    // Index of the selected item; -1 when none is.
    int SelectedIndex() const;
    void ShowItem(int index, const TDepartment& category);

    QIcon il1;  // the picture every item shows
};
