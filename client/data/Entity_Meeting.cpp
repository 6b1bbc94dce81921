/*
 * Compiles the meeting record and list templates once, here.
 */
#include "data/Entity_Meeting.h"

template class EntityRecord<TMeeting>;
template class EntityList<TMeeting>;
