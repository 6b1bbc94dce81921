/*
 * Compiles the department record and list templates once, here.
 */
#include "data/Entity_Department.h"

template class EntityRecord<TDepartment>;
template class EntityList<TDepartment>;
