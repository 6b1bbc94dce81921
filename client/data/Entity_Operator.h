#pragma once
// Operator accounts; the sign-on reads one, the operator list many.
#include "data/EntityList.h"
#include "data/EntityRecord.h"

// Role "00" is the administrator role: it sees and may change every branch.
bool IsAdministrator(const QString& roleId);

class TOperator : public EntityRecord<TOperator> {
public:
    static constexpr const char* TableName = "Operator";
    static constexpr EntityColumn Columns[] = {
        TextColumn("OperatorId", 16), TextColumn("OperatorName", 16), TextColumn("OperatorPassword", 48),
        TextColumn("RoleId", 2),      TextColumn("RoleName", 16),     TextColumn("DepartId", 2),
        TextColumn("DepartName", 32), TextColumn("Rights", 32),       TextColumn("DepId", 12),
    };

    ENTITY_COLUMN(OperatorId)
    ENTITY_COLUMN(OperatorName)
    ENTITY_COLUMN(OperatorPassword)
    ENTITY_COLUMN(RoleId)
    ENTITY_COLUMN(RoleName)
    ENTITY_COLUMN(DepartId)
    ENTITY_COLUMN(DepartName)
    ENTITY_COLUMN(Rights)
    ENTITY_COLUMN(DepId)

    bool IsAdministrator() const { return ::IsAdministrator(f_RoleId()); }
};

extern template class EntityRecord<TOperator>;
using TOperatorList = EntityList<TOperator>;
extern template class EntityList<TOperator>;
