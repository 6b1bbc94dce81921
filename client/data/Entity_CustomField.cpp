/*
 * Compiles the custom field record and list templates once, here.
 */
#include "data/Entity_CustomField.h"

template class EntityRecord<TCustomField>;
template class EntityList<TCustomField>;
