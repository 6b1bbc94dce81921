#pragma once
// Operator roles, read when an operator is saved. The record dataset sizes
// Rights at 16 while the database holds the full rights string: a dataset's
// size never cuts a value and inserts and updates go by parcel, so it survives.
#include "data/EntityRecord.h"

class TRole : public EntityRecord<TRole> {
public:
    static constexpr const char* TableName = "Role";
    static constexpr EntityColumn Columns[] = {
        TextColumn("RoleId", 2),
        TextColumn("RoleName", 16),
        TextColumn("RoleNote", 48),
        TextColumn("Rights", 16),
    };

    ENTITY_COLUMN(RoleId)
    ENTITY_COLUMN(RoleName)
    ENTITY_COLUMN(RoleNote)
    ENTITY_COLUMN(Rights)
};

extern template class EntityRecord<TRole>;
