#pragma once
// Writing one gift exchange. The checks that guard it run again inside the
// transaction that writes it, so desks racing for the last gift or for one
// member never take the stock or the points below zero and never exchange a
// gift twice for one card.
#include <QString>
#include <optional>

class TDBAccessor;

struct GiftExchangeRequest {
    QString cardId;
    QString branch;
    QString giftCode;
    QString giftName;
    int points = 0;  // what the exchange spends
};

enum class GiftExchangeOutcome {
    Written,
    ExchangedBefore,
    OutOfStock,
    PointsShort,
    ExchangedUnreadable,  // the read of the card's earlier exchanges failed
    StockUnreadable,
    PointsUnreadable,
    Failed,
};

struct GiftExchangeResult {
    GiftExchangeOutcome outcome = GiftExchangeOutcome::Failed;
    int balance = 0;  // the member's points once written
};

GiftExchangeResult WriteGiftExchange(TDBAccessor& dba, const GiftExchangeRequest& request);

// The rows of an exchange whose checks have passed, written inside the caller's open
// transaction; anything but Written leaves the caller to roll it back.
GiftExchangeOutcome WriteExchangeRows(TDBAccessor& dba, const GiftExchangeRequest& request);

// Has the card exchanged the gift before, at any branch; nullopt when it cannot be read.
std::optional<bool> IsExchangGift(TDBAccessor& dba, const QString& cardId, const QString& giftCode);
// Is the first gift row with the code above zero; nullopt when it cannot be read.
std::optional<bool> IsGiftStock(TDBAccessor& dba, const QString& giftCode);
