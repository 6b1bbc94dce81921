#pragma once
// Spending a member's points on a gift, the same at the sign-in desk and in the
// member list's dialog: the gift lists, the operator's checks and messages.
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// Fills `gifts` from `select` (GiftCode, GiftName, Point) with "code-name" entries
// carrying their points, selects the first and puts its points into `points`.
// When the read fails both stay as they were.
void LoadGiftList(QWidget* parent, const QString& select, QComboBox* gifts, QLineEdit* points);

// The chosen entry's points into the points field.
void ShowGiftPoints(const QComboBox* gifts, QLineEdit* points);

// Exchanges the chosen gift for the card (not empty; the caller checks), spending what
// the points field says. `balance` shows the member's points and follows the exchange.
// True when written.
bool ExchangeGift(QWidget* parent, const QString& cardId, const QComboBox* gifts, const QLineEdit* points,
                  QLabel* balance);
