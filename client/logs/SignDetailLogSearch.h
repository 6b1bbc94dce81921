#pragma once
// The detail log's advanced search: member fields and a sign-in time range become
// the list's filter, each term closed by "and". Values go into SQL only quoted.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TfrmSignDetailLogSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSignDetailLogSearch(QWidget* parent = nullptr);

    QString SearchCondition;

    QLineEdit* edtCardId;
    QLineEdit* edtcardfaceno;
    QComboBox* cbbDep;  // entry 0 "所有分类", then each category with its Id
    QLineEdit* edtMobile;
    QLineEdit* edtName;
    QCheckBox* chk1;  // 按签到时间搜索
    QDateEdit* dtp1;
    QTimeEdit* dtp3;
    QDateEdit* dtp2;
    QTimeEdit* dtp4;
    QLineEdit* edtShopNo;
    QPushButton* btn1;  // 搜索
    QPushButton* btn2;  // 取消

    void FormShow();
    void FillCbbDep();
    void btn1Click();
    void btn2Click();
};
