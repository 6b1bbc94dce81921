#pragma once
// A write and its audit row taken together: all of it takes effect or none.
#include "data/CallError.h"

#include <functional>

class TDBAccessor;
class TTaskClient;

// Begins an accessor transaction, runs `steps`, which answer the outcome of the
// first step that failed (code 0 when all succeeded), then commits or rolls back.
// Answers that failure, or the commit's, code 0 when everything was committed.
TCallError RunInTransaction(TDBAccessor& dba, const std::function<TCallError()>& steps);

// The outcome of the call that `client` has just answered with `succeeded`.
TCallError Outcome(const TTaskClient& client, bool succeeded);
