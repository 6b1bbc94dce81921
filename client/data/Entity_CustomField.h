#pragma once
// Definitions of the custom member columns. ID is an identity the accessor
// accepts written back unchanged.
#include "data/EntityList.h"
#include "data/EntityRecord.h"

class TCustomField : public EntityRecord<TCustomField> {
public:
    static constexpr const char* TableName = "CustomField";
    static constexpr EntityColumn Columns[] = {
        IntegerColumn("ID"),        TextColumn("FieldName", 20), TextColumn("Field", 20),
        IntegerColumn("FieldType"), TextColumn("Info", 150),     IntegerColumn("Length"),
    };

    ENTITY_COLUMN(ID)
    ENTITY_COLUMN(FieldName)
    ENTITY_COLUMN(Field)
    ENTITY_COLUMN(FieldType)
    ENTITY_COLUMN(Info)
    ENTITY_COLUMN(Length)
};

extern template class EntityRecord<TCustomField>;
using TCustomFieldList = EntityList<TCustomField>;
extern template class EntityList<TCustomField>;
