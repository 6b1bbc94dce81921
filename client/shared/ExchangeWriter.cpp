#include "shared/ExchangeWriter.h"

#include "data/ClientDataSet.h"
#include "data/DbAccessor.h"
#include "data/QuotedStr.h"

namespace {

using Outcome = GiftExchangeOutcome;

// The member's points; nullopt when they cannot be read or the card is unknown.
std::optional<int> ReadPoints(TDBAccessor& dba, const QString& cardId) {
    TClientDataSet ds;
    if (!dba.ReadDataset("select Point from Employee where CardId=" + QuotedStr(cardId) + " ", ds) || ds.IsEmpty())
        return std::nullopt;
    ds.First();
    return ds.FieldByName("Point").AsInteger();
}

// Runs inside the transaction: what stops the exchange, or Written once the batch ran.
GiftExchangeResult CheckAndWrite(TDBAccessor& dba, const GiftExchangeRequest& r) {
    const std::optional<bool> exchanged = IsExchangGift(dba, r.cardId, r.giftCode);
    if (!exchanged) return {Outcome::ExchangedUnreadable};
    if (*exchanged) return {Outcome::ExchangedBefore};
    const std::optional<bool> inStock = IsGiftStock(dba, r.giftCode);
    if (!inStock) return {Outcome::StockUnreadable};
    if (!*inStock) return {Outcome::OutOfStock};
    const std::optional<int> balance = ReadPoints(dba, r.cardId);
    if (!balance) return {Outcome::PointsUnreadable};
    if (r.points > *balance) return {Outcome::PointsShort};

    const Outcome written = WriteExchangeRows(dba, r);
    if (written != Outcome::Written) return {written};
    return {Outcome::Written, *balance - r.points};
}

}  // namespace

std::optional<bool> IsExchangGift(TDBAccessor& dba, const QString& cardId, const QString& giftCode) {
    QVariant num;
    if (!dba.ReadSimpleResult("SELECT Count(*) as num FROM ExchangLog where CardId=" + QuotedStr(cardId) +
                                  " and GoodsCode=" + QuotedStr(giftCode) + " ",
                              num))
        return std::nullopt;
    return num.toInt() > 0;
}

std::optional<bool> IsGiftStock(TDBAccessor& dba, const QString& giftCode) {
    TClientDataSet ds;
    if (!dba.ReadDataset("SELECT Number from ExchangGift where GiftCode=" + QuotedStr(giftCode) + " ", ds))
        return std::nullopt;
    if (ds.IsEmpty()) return false;
    ds.First();
    return ds.FieldByName("Number").AsInteger() > 0;
}

GiftExchangeOutcome WriteExchangeRows(TDBAccessor& dba, const GiftExchangeRequest& r) {
    const QString card = QuotedStr(r.cardId);
    const QString code = QuotedStr(r.giftCode);
    const QString points = QString::number(r.points);
    // The updates are guarded: where the transaction does not keep other desks out,
    // one of them may have taken the last gift or the points since the checks.
    // Rows of the code that are out of stock (at other branches) stay at zero.
    QList<int> rows;
    const bool written = dba.ExecuteBatchSql(
        {"insert into ExchangLog(CardId,Gift,Point,GoodsCode,shopno) Values(" + card + "," + QuotedStr(r.giftName) +
             "," + points + "," + code + "," + QuotedStr(r.branch) + ")  ",
         "update Employee set Point=Point-" + points + " where CardId=" + card + " and Point>=" + points,
         "update ExchangGift set Number=Number-1,ExchangNum=ExchangNum+1 where GiftCode=" + code + " and Number>0"},
        &rows);
    if (!written) return Outcome::Failed;
    if (rows.value(2) == 0) return Outcome::OutOfStock;
    if (rows.value(1) == 0) return Outcome::PointsShort;
    return Outcome::Written;
}

GiftExchangeResult WriteGiftExchange(TDBAccessor& dba, const GiftExchangeRequest& request) {
    // The transaction holds the database's write lock from its start: no other desk
    // writes between these reads and the batch.
    if (!dba.BeginTrans()) return {};
    GiftExchangeResult result = CheckAndWrite(dba, request);
    if (result.outcome == Outcome::Written && !dba.CommitTrans()) result = {};
    if (result.outcome != Outcome::Written) dba.RollbackTrans();
    return result;
}
