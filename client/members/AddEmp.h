#pragma once
// The member editor: registers a member or changes one, with the photo, the
// custom fields' values, and the member's face at the face service. After a
// save it clears itself for the next member.
#include "app/UBaseForm.h"
#include "data/ClientDataSet.h"
#include "data/DeskClock.h"

#include <QDate>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmAddEmp : public Tmain {
    Q_OBJECT
public:
    explicit TfrmAddEmp(QWidget* owner);
    TfrmAddEmp(QWidget* owner, QWidget* parent);

    int mode = 0;       // 0 a new member, 1 the member loaded under CardId
    QString CardId;     // where an update is addressed, so the card number itself can change
    QString ImageFile;  // the picture chosen or captured since the last clear; empty otherwise

    QComboBox* cbbDepName;
    QLineEdit* edtCardId;
    QLineEdit* edtName;
    QComboBox* cbbIsBuy;
    QLineEdit* edtCardFaceNo;
    QLineEdit* edtMobile;
    QComboBox* cbbCardLevel;
    QComboBox* cbbSex;
    QDateTimeEdit* dtpBirthday;
    QLineEdit* edtAge;
    QLineEdit* edtReferenceId;
    QLineEdit* edtReference;
    QLineEdit* edtAddress;
    QLineEdit* edtHometown;
    QLineEdit* edtPrincipal;
    QCheckBox* chkIsPrivilege;
    QCheckBox* chkIsLock;
    QPlainTextEdit* mmoRemark;
    QPlainTextEdit* mmoHis;
    QLabel* lblShopNo;
    QLineEdit* edtShopNo;
    QLabel* pnl1;  // the photo frame; its caption shows while there is no picture
    QLabel* img1;
    QPushButton* btn1;     // 拍照
    QPushButton* btn2;     // 添加
    QPushButton* btn3;     // 清除
    QPushButton* btn5;     // 删除人脸库该会员人脸
    QPushButton* btn4;     // 新增
    QPushButton* BitBtn1;  // 保存
    QWidget* pnl5;         // where the custom-field controls are placed

    TClientDataSet Cds;
    TClientDataSet cds2;  // the custom fields, walked by loading and saving

    // One entry per custom field; only the control of the field's type exists.
    std::vector<QLabel*> customLabels;
    std::vector<QLineEdit*> customEdits;
    std::vector<QComboBox*> customBoxes;
    std::vector<QDateTimeEdit*> customPickers;

    void FormShow() override;
    void ClearEdit();
    void FillDepName();
    void ShowCustomField();
    void ShowEmpInfo(const QString& aempno);
    bool ShowImage(TClientDataSet& DataSet, const QString& FieldName, QLabel* Image, QLabel* Panel);
    // Whole years from a "yyyy.MM.dd" birthday; the day of the month plays no part.
    static QString BirthdayToAge(const QString& S, const QDate& today = DeskClock::Today());
    // 0 when the face service registered the picture under the card number.
    int AddFaceYoutu();

    void dtpBirthdayChange();
    void edtReferenceIdKeyPress(QChar key);
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();
    void btn5Click();
    void BitBtn1Click();

protected:
    // The picture-open dialog; empty when the operator cancels. Tests answer it themselves.
    virtual QString ChoosePictureFile();

private:
    void Build();
    void FillCardLevels();
    // Every text field, fixed or custom, holds no more than its Employee column.
    void LimitTextFields();
    static void ShowPicture(QLabel* Image, const QPixmap& picture);
    bool HasPicture() const;
    void ReleaseCustomControls();
};
