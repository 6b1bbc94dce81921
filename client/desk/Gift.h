#pragma once
// The gift catalogue: the gifts members buy with points, their stock and exchanges.
#include "app/UBaseForm.h"
#include "data/Entity_ExchangGift.h"

#include <memory>
#include <optional>

class QPushButton;
class QTableWidget;

class TfrmGift : public Tmain {
    Q_OBJECT
public:
    explicit TfrmGift(QWidget* owner);
    TfrmGift(QWidget* owner, QWidget* parent);

    std::unique_ptr<TExchangGiftList> ExchangGiftList;
    QTableWidget* ListGrid;
    QPushButton* btn1;
    QPushButton* btn2;
    QPushButton* btn3;

    void FormShow() override;
    void btn1Click();
    void btn2Click();
    void btn3Click();
    // Has the gift been exchanged at this branch; nullopt when that cannot be read.
    std::optional<bool> GiftIsUsed(const QString& giftCode);

private:
    void Build();
    void ShowRow(int row, const QStringList& cells);
    int SelectedRow() const;
    QString Cell(int row, int column) const;
};
