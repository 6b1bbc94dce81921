#pragma once
// The sign-in summary's advanced search: exact matches on the filled fields,
// combined with "and". Closed with OK, `SearchCondition` holds the member filter.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class Tfrm_Search : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_Search(QWidget* parent = nullptr);

    QString SearchCondition;

    QLineEdit* edtCardId;
    QLineEdit* edtCardFaceNo;
    QLineEdit* edtName;
    QLineEdit* edtMobile;
    QComboBox* cbbDep;  // "所有分类", then each category carrying its Id
    QLineEdit* edtShopNo;
    QPushButton* btn1;  // 搜索
    QPushButton* btn2;  // 取消

    void FormShow();
    void FillCbbDep();
    void btn1Click();
    void btn2Click();
};
