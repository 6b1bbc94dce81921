/*
 * Compiles the branch record template here; no list is instantiated.
 */
#include "data/Entity_OperatorClass.h"

template class EntityRecord<TOperatorClass>;
