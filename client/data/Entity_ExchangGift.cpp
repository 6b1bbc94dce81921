/*
 * Compiles the gift record and list templates once, here.
 */
#include "data/Entity_ExchangGift.h"

template class EntityRecord<TExchangGift>;
template class EntityList<TExchangGift>;
