/*
 * Compiles the domain record template here; no list is instantiated.
 */
#include "data/Entity_Domain.h"

template class EntityRecord<TDomain>;
