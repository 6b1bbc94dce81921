/*
 * Describes a row of the OperatorClass table, whose two columns have the same names and sizes as
 * the branch columns in TOperator.
 */
#pragma once
// Branches, edited by the branch editor.
#include "data/EntityRecord.h"

class TOperatorClass : public EntityRecord<TOperatorClass> {
public:
    static constexpr const char* TableName = "OperatorClass";
    static constexpr EntityColumn Columns[] = {
        TextColumn("DepartId", 2),
        TextColumn("DepartName", 32),
    };

    ENTITY_COLUMN(DepartId)
    ENTITY_COLUMN(DepartName)
};

extern template class EntityRecord<TOperatorClass>;
