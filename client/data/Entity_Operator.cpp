/*
 * Defines the role test and compiles the operator templates once.
 */
#include "data/Entity_Operator.h"

bool IsAdministrator(const QString& roleId) { return roleId == QLatin1String("00"); }

template class EntityRecord<TOperator>;
template class EntityList<TOperator>;
