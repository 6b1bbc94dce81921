#include "members/RunInTransaction.h"

#include "data/DbAccessor.h"

TCallError RunInTransaction(TDBAccessor& dba, const std::function<bool()>& steps) {
    if (!dba.BeginTrans()) return dba.LastError();
    if (steps() && dba.CommitTrans()) return {};
    // Kept before the rollback, which records its own outcome.
    const TCallError failure = dba.LastError();
    dba.RollbackTrans();
    return failure;
}
