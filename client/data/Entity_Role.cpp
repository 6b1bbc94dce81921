/*
 * Compiles the role record template here; no list is instantiated.
 */
#include "data/Entity_Role.h"

template class EntityRecord<TRole>;
