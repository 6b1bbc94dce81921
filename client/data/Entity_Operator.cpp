#include "data/Entity_Operator.h"

template class EntityRecord<TOperator>;
template class EntityList<TOperator>;
