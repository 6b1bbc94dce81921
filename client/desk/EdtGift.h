#pragma once
// Editing one gift: code, name, points an exchange costs, and the total quantity.
#include "data/Entity_ExchangGift.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class Tfrm_EdtGift : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 1, ModeChange = 2 };

    explicit Tfrm_EdtGift(QWidget* parent = nullptr);

    int mode = ModeNew;
    const TExchangGiftList* ExchangGiftList = nullptr;  // for the duplicate test
    QString GiftCode;
    QString GiftName;
    QString OldGiftCode;
    int GiftPoint = 0;
    int GiftNumber = 0;
    int MinimumTotal = 0;  // a changed gift's total cannot drop below what was exchanged

    QLineEdit* edtGiftCode;
    QLineEdit* edtGiftName;
    QLineEdit* edtGiftPoint;
    QLineEdit* edtNumber;
    QPushButton* btn1;
    QPushButton* btn2;

    // Fills the edits for the mode, each capped at its column.
    void FormShow();
    void ClearEdit();
    void btn1Click();
};
