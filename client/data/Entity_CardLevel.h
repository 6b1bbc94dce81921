/*
 * Describes a row of the CardLevel table as a record type and a list of such records. The column
 * table and the ENTITY_COLUMN lines name the same four columns, so a change to one belongs in
 * both.
 */
#pragma once
// Card levels; Id comes from the key generator, so it is written.
#include "data/EntityList.h"
#include "data/EntityRecord.h"

class TCardLevel : public EntityRecord<TCardLevel> {
public:
    static constexpr const char* TableName = "CardLevel";
    static constexpr EntityColumn Columns[] = {
        IntegerColumn("Id"),
        TextColumn("LevelName", 20),
        IntegerColumn("GetPoint"),
        TextColumn("Remark", 50),
    };

    ENTITY_COLUMN(Id)
    ENTITY_COLUMN(LevelName)
    ENTITY_COLUMN(GetPoint)
    ENTITY_COLUMN(Remark)
};

extern template class EntityRecord<TCardLevel>;
using TCardLevelList = EntityList<TCardLevel>;
extern template class EntityList<TCardLevel>;
