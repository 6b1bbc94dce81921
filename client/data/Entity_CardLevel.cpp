/*
 * Compiles the card level record and list templates once, here.
 */
#include "data/Entity_CardLevel.h"

template class EntityRecord<TCardLevel>;
template class EntityList<TCardLevel>;
