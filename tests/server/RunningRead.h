#pragma once
// A read that never ends, whose first row the server has sent, so its statement is
// known to be running; it is cancelled on this side when it goes.
#include "WireClient.h"

#include <grpcpp/grpcpp.h>

#include <memory>
#include <string>

namespace quorvel::testing {

class RunningRead {
public:
    // Its first row comes at once, then it searches for ever for another.
    static constexpr const char* kSql =
        "with r(n) as (select 1 union all select n+1 from r) select n from r where n=1 or n<0";
    // PostgreSQL sends rows when its output buffer (8 kB) fills or the statement ends:
    // these come at once.
    static constexpr const char* kPostgresSql =
        "with r(n) as (select 1 union all select n+1 from r) "
        "select n, repeat('x', 3000) as pad from r where n<=4 or n<0";

    // No deadline: the read runs until the server stops it or this side cancels it.
    explicit RunningRead(WireClient& desk, const char* sql = kSql) {
        mw::LargeReadRequest req;
        req.set_session(desk.session());
        req.set_sql(sql);
        req.set_block_size(1);
        reader_ = desk.stub().ReadLargeDataset(&ctx_, req);
        mw::DatasetReply first;
        started_ = reader_->Read(&first) && first.error().code() == 0 && first.dataset().rows_size() == 1;
    }
    ~RunningRead() {
        ctx_.TryCancel();
        for (mw::DatasetReply block; reader_->Read(&block);) {
        }
        reader_->Finish();
    }
    bool started() const { return started_; }
    void cancel() { ctx_.TryCancel(); }

private:
    grpc::ClientContext ctx_;
    std::unique_ptr<grpc::ClientReader<mw::DatasetReply>> reader_;
    bool started_ = false;
};

}  // namespace quorvel::testing
