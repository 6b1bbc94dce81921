#pragma once
// A write and its audit row taken together: all of it takes effect or none.
#include "data/CallError.h"

#include <functional>

class TDBAccessor;

// Begins an accessor transaction, runs `steps` (false at the first step that
// fails), then commits or rolls back. Answers the failure of the step that
// failed, code 0 when everything was committed.
TCallError RunInTransaction(TDBAccessor& dba, const std::function<bool()>& steps);
