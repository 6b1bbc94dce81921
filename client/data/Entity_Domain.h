/*
 * Describes the Domain table as one wide record, mixing organisation details, message and service
 * settings, and a score. Only EntityRecord is instantiated, so there is no list type here.
 */
#pragma once
// The using organisation: read at start-up, rewritten whole by the organisation dialog.
#include "data/EntityRecord.h"

class TDomain : public EntityRecord<TDomain> {
public:
    static constexpr const char* TableName = "Domain";
    // Each column here has an ENTITY_COLUMN line below with the same spelling, mixed case included
    // (appid, AppSecret, YoutuQQ). A new column needs both entries. All are text except
    // youtuexpirestime, a date-time, and score, an integer.
    static constexpr EntityColumn Columns[] = {
        TextColumn("DomainCode", 20), TextColumn("DomainName", 48),      TextColumn("AreaCode", 8),
        TextColumn("AreaName", 48),   TextColumn("Address", 48),         TextColumn("Telephone", 32),
        TextColumn("Contact", 16),    TextColumn("CurrentYYYYMM", 6),    TextColumn("ManageMode", 4),
        TextColumn("SmsNo", 16),      TextColumn("SmsPassword", 16),     TextColumn("PoweredBy", 16),
        TextColumn("appid", 32),      TextColumn("AppSecret", 40),       TextColumn("youtuSecretKey", 40),
        TextColumn("YoutuQQ", 20),    TextColumn("youtusignature", 200), DateTimeColumn("youtuexpirestime"),
        IntegerColumn("score"),
    };

    ENTITY_COLUMN(DomainCode)
    ENTITY_COLUMN(DomainName)
    ENTITY_COLUMN(AreaCode)
    ENTITY_COLUMN(AreaName)
    ENTITY_COLUMN(Address)
    ENTITY_COLUMN(Telephone)
    ENTITY_COLUMN(Contact)
    ENTITY_COLUMN(CurrentYYYYMM)
    ENTITY_COLUMN(ManageMode)
    ENTITY_COLUMN(SmsNo)
    ENTITY_COLUMN(SmsPassword)
    ENTITY_COLUMN(PoweredBy)
    ENTITY_COLUMN(appid)
    ENTITY_COLUMN(AppSecret)
    ENTITY_COLUMN(youtuSecretKey)
    ENTITY_COLUMN(YoutuQQ)
    ENTITY_COLUMN(youtusignature)
    ENTITY_COLUMN(youtuexpirestime)
    ENTITY_COLUMN(score)
};

extern template class EntityRecord<TDomain>;
