/*
 * Describes a row of the Department table and a list of such rows. ID is an integer and DepId a
 * separate text column, sized 12 like the DepId that TOperator holds.
 */
#pragma once
// Member categories. ID is an identity the accessor accepts written back unchanged.
#include "data/EntityList.h"
#include "data/EntityRecord.h"

class TDepartment : public EntityRecord<TDepartment> {
public:
    static constexpr const char* TableName = "Department";
    static constexpr EntityColumn Columns[] = {
        IntegerColumn("ID"),     TextColumn("DepName", 40), TextColumn("Password", 40),
        TextColumn("DepId", 12), TextColumn("PY", 20),
    };

    ENTITY_COLUMN(ID)
    ENTITY_COLUMN(DepName)
    ENTITY_COLUMN(Password)
    ENTITY_COLUMN(DepId)
    ENTITY_COLUMN(PY)
};

extern template class EntityRecord<TDepartment>;
using TDepartmentList = EntityList<TDepartment>;
extern template class EntityList<TDepartment>;
