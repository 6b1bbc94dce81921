/*
 * Describes a row of the ExchangGift table and a list of such rows.
 */
#pragma once
// Gifts that points buy. The database numbers them: ID is read, never written.
#include "data/EntityList.h"
#include "data/EntityRecord.h"

class TExchangGift : public EntityRecord<TExchangGift> {
public:
    static constexpr const char* TableName = "ExchangGift";
    // ID is declared with IdentityColumn, not IntegerColumn, and that choice is what marks it as
    // numbered by the database. The other columns are ordinary ones.
    static constexpr EntityColumn Columns[] = {
        IdentityColumn("ID"),    TextColumn("GiftCode", 20),  TextColumn("GiftName", 30), IntegerColumn("Point"),
        IntegerColumn("Number"), IntegerColumn("ExchangNum"), TextColumn("ShopNo", 8),
    };

    ENTITY_COLUMN(ID)
    ENTITY_COLUMN(GiftCode)
    ENTITY_COLUMN(GiftName)
    ENTITY_COLUMN(Point)
    ENTITY_COLUMN(Number)
    ENTITY_COLUMN(ExchangNum)
    ENTITY_COLUMN(ShopNo)
};

extern template class EntityRecord<TExchangGift>;
using TExchangGiftList = EntityList<TExchangGift>;
extern template class EntityList<TExchangGift>;
