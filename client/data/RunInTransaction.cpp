/*
 * Wraps a caller's steps in one transaction on a single accessor and answers the first failure
 * met.
 */
#include "data/RunInTransaction.h"

#include "data/DbAccessor.h"

TCallError RunInTransaction(TDBAccessor& dba, const std::function<TCallError()>& steps) {
    if (!dba.BeginTrans()) return dba.LastError();
    TCallError failure = steps();
    if (failure.ok()) {
        if (dba.CommitTrans()) return {};
        failure = dba.LastError();
    }
    // A failed step and a failed commit both end here; `failure` was taken beforehand, so nothing
    // the rollback records can replace it.
    dba.RollbackTrans();
    return failure;
}

TCallError Outcome(const TTaskClient& client, bool succeeded) { return succeeded ? TCallError{} : client.LastError(); }
