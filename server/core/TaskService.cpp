/*
 * Answers the calls of the task port. Apart from Connect, which creates the session, and
 * Disconnect, which ends it, each handler gives inSession a lambda that works through a
 * SessionCall opened from the request's token. Whatever the lambda throws ends up in the reply's
 * error, so the gRPC status is OK even when the operation failed. BeginTrans pins a connection to
 * the session, and CommitTrans or RollbackTrans must follow to unpin it. Connect and
 * ChangePassword share one throttle for password guesses.
 */
#include "core/TaskService.h"

#include "core/Accounts.h"
#include "core/Backup.h"
#include "core/CheckinTerminals.h"
#include "core/KeyGenerator.h"
#include "core/PagingQuery.h"
#include "core/Records.h"
#include "core/ReplySize.h"
#include "core/SessionCall.h"
#include "core/SignInWriter.h"
#include "sql/StatementKind.h"

#include <strings.h>

namespace quorvel::server {
namespace {

// Works for each reply type that has an error field. Calling mutable_error marks the field as
// present, which is what the has_error test in ReadLargeDataset relies on. Other fields already
// set in the reply stay as they are.
template <class Reply>
void fail(Reply* reply, mw::ErrorCode code, const std::string& text) {
    reply->mutable_error()->set_code(code);
    reply->mutable_error()->set_text(text);
}

// Compares without leaking through timing how much of the key was right.
bool sameKey(const std::string& given, const std::string& expected) {
    // An empty expected key matches nothing, not even an empty given one, so without a transfer
    // key Connect refuses everyone. The sizes must agree before the loop, which indexes both
    // strings with one counter.
    if (given.size() != expected.size() || expected.empty()) return false;
    unsigned char diff = 0;
    // Differences are gathered with OR and the loop has no early exit: 'a' against 'a' adds 0, 'a'
    // against 'b' adds 3, and once a bit is set it stays set.
    for (size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return diff == 0;
}

// The caller's address without its port: "ipv4:10.0.0.7", "ipv6:[::1]".
std::string clientAddress(const grpc::ServerContext& ctx) {
    const std::string peer = ctx.peer();
    // The last colon is the one before the port, also for IPv6: "ipv6:[::1]:5051" gives
    // "ipv6:[::1]". Dropping the port lets the throttle see repeated connections from one host as
    // the same address.
    const size_t port = peer.rfind(':');
    return port == std::string::npos ? peer : peer.substr(0, port);
}

// Shared by Connect and ChangePassword, so both refusals read alike; a wait of 30 seconds ends in
// "try again in 30 s".
std::string tooManyAttempts(std::chrono::seconds wait) {
    return "too many attempts; try again in " + std::to_string(wait.count()) + " s";
}

// Returns quietly for an administrator and throws otherwise, so a handler has to call it before it
// does any work. inSession turns the throw into a NOT_ALLOWED error in the reply.
void requireAdministrator(SessionCall& call) {
    if (!call.session().isAdministrator())
        throw CallError(mw::NOT_ALLOWED, "only an operator of the administrator role may do this");
}

// The first column of the first row, as text; NULL when there is no row.
mw::Value firstValueAsText(const mw::Dataset& ds) {
    // Text, whatever the column's type, since ExecuteSql hands the client a single value. The
    // cases below convert by the kind actually stored, not by the declared type of the field.
    mw::Value v;
    if (ds.rows_size() == 0 || ds.rows(0).values_size() == 0) {
        v.set_is_null(true);
        return v;
    }
    const mw::Value& first = ds.rows(0).values(0);
    switch (first.kind_case()) {
    case mw::Value::kText:
        v.set_text(first.text());
        break;
    case mw::Value::kInteger:
        v.set_text(std::to_string(first.integer()));
        break;
    case mw::Value::kBoolean:
        v.set_text(first.boolean() ? "1" : "0");
        break;
    case mw::Value::kReal:
        // std::to_string writes six decimals, so 2.5 becomes "2.500000".
        v.set_text(std::to_string(first.real()));
        break;
    case mw::Value::kDatetime:
        v.set_text(first.datetime());
        break;
    case mw::Value::kBlob:
        v.set_text(first.blob());
        break;
    // Values of no kind listed above, NULL among them, come out as NULL, just as a missing row
    // does.
    default:
        v.set_is_null(true);
        break;
    }
    return v;
}

// Each select's dataset, in order. Each result is held to the cap on its own and together
// they are held to it as well; a refusal goes back alone, never with the results before it.
google::protobuf::RepeatedPtrField<mw::Dataset> readEach(Connection& c,
                                                         const google::protobuf::RepeatedPtrField<std::string>& selects) {
    // Lives across the whole loop, so the sizes add up: results of 10, 20 and 30 bytes count as
    // 60.
    ReplySize size;
    google::protobuf::RepeatedPtrField<mw::Dataset> datasets;
    for (const auto& sql : selects) {
        // datasets is local until the end, so a throw from a later select discards the results
        // gathered before it.
        const mw::Dataset& ds = *datasets.Add() = c.query(sql);
        size.add(ds.ByteSizeLong());
    }
    return datasets;
}

// Rows written from a record call, every statement the write prepares judged as the client's.
template <class Request>
int64_t writeAsClient(SessionCall& call, int64_t (*write)(Connection&, const Request&), const Request& request) {
    // The write is passed as a plain function, which lets four handlers share this wrapper. The
    // count it returns comes back through asClient unchanged.
    Connection& c = call.connection();
    return c.asClient([&] { return write(c, request); });
}

}  // namespace

// Two nested try blocks, because failures come from two places. The inner one covers fn and lets
// call.failed see the exception while the SessionCall still exists; the outer one also covers
// opening the session, where there is no call to tell yet.
template <class Reply, class Fn>
grpc::Status TaskService::inSession(Ctx* ctx, const std::string& token, Reply* reply, Fn&& fn) {
    try {
        SessionCall call(sessions_, token, CallLimit(*ctx, statementTimeLimit_));
        try {
            fn(call);
        } catch (...) {
            call.failed(std::current_exception());
        }
    } catch (const CallError& e) {
        // CallError comes first so that its own code reaches the client; other standard exceptions
        // carry no code and are reported as SQL_FAILED.
        fail(reply, e.code(), e.what());
    } catch (const std::exception& e) {
        fail(reply, mw::SQL_FAILED, e.what());
    }
    // Returned after a failure too, so a client has to look at the reply's error and not at the
    // status.
    return grpc::Status::OK;
}

// The checks run in a fixed order: transfer key, throttle, then the password. Each refusal is an
// outcome in the reply with an OK status. A wrong transfer key returns before the throttle is
// involved, so it counts as no failed attempt for the account.
grpc::Status TaskService::Connect(Ctx* ctx, const mw::ConnectRequest* req, mw::ConnectReply* reply) {
    if (!sameKey(req->transfer_key(), transferKey_)) {
        reply->set_outcome(mw::WRONG_KEY);
        reply->set_message("the transfer key does not match the server's");
        return grpc::Status::OK;
    }
    const std::string address = clientAddress(*ctx);
    // Refused before the password is even looked at: a guess in the wait tells nothing.
    if (const auto wait = throttle_.wait(req->account(), address); wait.count() > 0) {
        reply->set_outcome(mw::THROTTLED);
        reply->set_retry_after_s(static_cast<int32_t>(wait.count()));
        reply->set_message(tooManyAttempts(wait));
        return grpc::Status::OK;
    }
    try {
        // There is no session yet to supply a connection, so one is leased for this block. Being
        // inside the try, a failure to get it is answered as REFUSED.
        Lease connection(db_);
        const SignOnCheck check = checkSignOn(*connection, req->account(), req->password());
        // Set before it is tested, so a failed check reports its own outcome. If opening the
        // session throws further down, the handler below replaces CONNECTED with REFUSED.
        reply->set_outcome(check.outcome);
        if (check.outcome != mw::CONNECTED) {
            // The flag is true for a wrong password and false for other failures, so the throttle
            // can tell a miss on an existing account from an unknown name.
            throttle_.failed(req->account(), check.outcome == mw::WRONG_PASSWORD, address);
            reply->set_message(check.outcome == mw::UNKNOWN_ACCOUNT ? "unknown account" : "wrong password");
            return grpc::Status::OK;
        }
        // Reported only after the password check has passed, and by account alone, without the
        // address.
        throttle_.succeeded(req->account());
        // The role found by the check is stored with the session, so later calls need the token
        // and no password.
        auto session = sessions_.open(req->account(), check.operatorRole);
        reply->set_session(session->token);
        reply->set_heartbeat_ms(heartbeatMs_);
    } catch (const std::exception& e) {
        reply->set_outcome(mw::REFUSED);
        reply->set_message(e.what());
    }
    return grpc::Status::OK;
}

// Goes straight to the registry by token, without a SessionCall. Nothing is written to the reply.
grpc::Status TaskService::Disconnect(Ctx*, const mw::SessionRequest* req, mw::ExecuteReply*) {
    sessions_.end(req->session());
    return grpc::Status::OK;
}

// Kept on the session, so the role outlasts this call; no statement is run.
grpc::Status TaskService::BindRoleId(Ctx* ctx, const mw::BindRoleRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) { call.session().boundRole = req->role_id(); });
}

// The query finishes before mutable_dataset is called, so a failed select leaves the dataset unset
// beside the error.
grpc::Status TaskService::ReadDataset(Ctx* ctx, const mw::SqlRequest* req, mw::DatasetReply* reply) {
    return inSession(ctx, req->session(), reply,
                     [&](SessionCall& call) { *reply->mutable_dataset() = call.connection().query(req->sql()); });
}

grpc::Status TaskService::ReadDatasets(Ctx* ctx, const mw::MultiSqlRequest* req, mw::DatasetsReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        // Collected aside and swapped in once the last select has succeeded, so a failure leaves
        // the reply with its error and no datasets.
        auto datasets = readEach(call.connection(), req->sql());
        reply->mutable_datasets()->Swap(&datasets);
    });
}

grpc::Status TaskService::SignIn(Ctx* ctx, const mw::SignInRequest* req, mw::SignInReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        Connection& c = call.connection();
        attemptSignIn(c, *req, *reply);
        // attemptSignIn has put its result in the reply. Just these two statuses go on to the
        // reads; any other ends the call here, with the reply as it stands.
        if (reply->status() != mw::SIGNED_IN && reply->status() != mw::SIGNED_IN_TODAY) return;
        // The sign-in stands whatever becomes of the reads after it: a read that fails
        // is left to the desk, which then makes it itself and reports its own error.
        try {
            // All or nothing: if the second of three reads fails, none is returned. A CallError is
            // swallowed here, while other exceptions still go to inSession.
            auto datasets = readEach(c, req->reads_after());
            reply->mutable_reads_after()->Swap(&datasets);
        } catch (const CallError&) {
        }
    });
}

grpc::Status TaskService::ReadLargeDataset(Ctx* ctx, const mw::LargeReadRequest* req,
                                           grpc::ServerWriter<mw::DatasetReply>* writer) {
    // Holds the error apart from the streamed blocks, since inSession needs a reply to fill and
    // each block is a message of its own.
    mw::DatasetReply failure;
    inSession(ctx, req->session(), &failure, [&](SessionCall& call) {
        // Zero and negative sizes fall back to 50 rows a block.
        const int block = req->block_size() > 0 ? req->block_size() : 50;
        mw::DatasetReply reply;
        call.connection().queryInBlocks(req->sql(), block, [&](mw::Dataset&& rows) {
            // The rows go back once written, so the next block fills the same messages.
            reply.mutable_dataset()->Swap(&rows);
            // Cancellation is tested first, so no write is tried for a client that has gone. Write
            // returns false once the stream is broken, and the flag tells queryInBlocks whether to
            // go on.
            const bool more = !ctx->IsCancelled() && writer->Write(reply);
            reply.mutable_dataset()->Swap(&rows);
            return more;
        });
    });
    // Sent as the last message, perhaps after blocks that did arrive; a client that gets it must
    // treat the rows so far as incomplete.
    if (failure.has_error()) writer->Write(failure);
    return grpc::Status::OK;
}

grpc::Status TaskService::ReadSimpleResult(Ctx* ctx, const mw::SqlRequest* req, mw::ValueReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        const mw::Dataset ds = call.connection().queryFirstRow(req->sql());
        // A missing row is an error here, unlike in ExecuteSql, which answers it with NULL. A row
        // whose first column is NULL passes this test and its value is returned as it is.
        if (ds.rows_size() == 0 || ds.rows(0).values_size() == 0)
            throw CallError(mw::SQL_FAILED, "the select returned no value");
        *reply->mutable_value() = ds.rows(0).values(0);
    });
}

grpc::Status TaskService::ExecuteCommand(Ctx* ctx, const mw::SqlRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply,
                     [&](SessionCall& call) { reply->set_rows_affected(call.connection().execute(req->sql())); });
}

grpc::Status TaskService::ExecuteSql(Ctx* ctx, const mw::ExecuteRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        // A value is returned when the client asks for one and the text is a select. Everything
        // else is executed, including a select without want_value, and reports its affected rows.
        if (req->want_value() && sql::isSelectStatement(req->sql())) {
            *reply->mutable_value() = firstValueAsText(call.connection().queryFirstRow(req->sql()));
        } else {
            reply->set_rows_affected(call.connection().execute(req->sql()));
        }
    });
}

grpc::Status TaskService::ExecuteBatchSql(Ctx* ctx, const mw::BatchRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        Connection& c = call.connection();
        // Declared outside the atomic block so the counts are still there for the reply once it
        // has ended.
        std::vector<int64_t> changed;
        c.atomically([&] {
            for (int i = 0; i < req->statements_size(); ++i) {
                try {
                    // One count per statement, in request order, so entry i of the reply belongs
                    // to statement i.
                    changed.push_back(c.execute(req->statements(i)));
                } catch (const CallError& e) {
                    // Counted from one for the reader: a failure at i = 2 is reported as statement
                    // 3. The code is kept, and throwing on out of the block makes the batch fail
                    // as a whole.
                    throw CallError(e.code(), "statement " + std::to_string(i + 1) + " of the batch: " + e.what());
                }
            }
        });
        // Reached only when the whole batch went through; a failed one reports no counts.
        reply->mutable_statement_rows()->Add(changed.begin(), changed.end());
    });
}

// appendRecord runs inside asClient and its result becomes rows_affected. The three handlers below
// differ in just the function they pass and the request it takes.
grpc::Status TaskService::AppendRecord(Ctx* ctx, const mw::RecordRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply,
                     [&](SessionCall& call) { reply->set_rows_affected(writeAsClient(call, appendRecord, *req)); });
}

grpc::Status TaskService::UpdateRecord(Ctx* ctx, const mw::RecordRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply,
                     [&](SessionCall& call) { reply->set_rows_affected(writeAsClient(call, updateRecord, *req)); });
}

grpc::Status TaskService::WriteDataset(Ctx* ctx, const mw::WriteDatasetRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply,
                     [&](SessionCall& call) { reply->set_rows_affected(writeAsClient(call, writeDataset, *req)); });
}

grpc::Status TaskService::UpdateDataset(Ctx* ctx, const mw::WriteDatasetRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply,
                     [&](SessionCall& call) { reply->set_rows_affected(writeAsClient(call, updateDataset, *req)); });
}

grpc::Status TaskService::BeginTrans(Ctx* ctx, const mw::SessionRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        // A session holds one transaction at a time, and pinned is the mark of it.
        if (call.session().pinned) throw CallError(mw::BAD_REQUEST, "a transaction is already open");
        // The write lock is taken at once, so desks never deadlock upgrading a read.
        call.connection().beginWrite();
        // Pinned only after beginWrite has succeeded, so a failed begin leaves the session without
        // a transaction. From here on call.connection() has to yield this same connection, since
        // CommitTrans commits whatever it returns.
        call.pinConnection();
    });
}

grpc::Status TaskService::CommitTrans(Ctx* ctx, const mw::SessionRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        // Asked before the pinned test, so a client whose transaction was lost is told why and not
        // merely that none is open.
        if (auto lost = call.takeLostTransaction()) throw CallError(mw::SQL_FAILED, *lost);
        if (!call.session().pinned) throw CallError(mw::BAD_REQUEST, "no transaction is open");
        try {
            call.connection().commit();
        } catch (...) {
            call.unpinConnection();  // rolls back what could not be committed
            throw;
        }
        // Has to follow the commit, because unpinning a connection with an open transaction rolls
        // it back.
        call.unpinConnection();
    });
}

grpc::Status TaskService::RollbackTrans(Ctx* ctx, const mw::SessionRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        // Success here, though an error in CommitTrans: the client wanted the work undone, and it
        // is.
        if (call.takeLostTransaction()) return;  // rolled back already
        if (!call.session().pinned) throw CallError(mw::BAD_REQUEST, "no transaction is open");
        // There is no separate rollback call; unpinning does it.
        call.unpinConnection();
    });
}

grpc::Status TaskService::CheckValueExists(Ctx* ctx, const mw::SqlRequest* req, mw::ExistsReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        const mw::Dataset ds = call.connection().queryFirstRow(req->sql());
        // A row alone is not enough, as the select is expected to return a count: 3 gives true, 0
        // gives false, and so does an empty result.
        bool exists = false;
        if (ds.rows_size() > 0 && ds.rows(0).values_size() > 0) {
            const mw::Value& v = ds.rows(0).values(0);
            // Text is read up to its first non-digit, so "12" is true while "0" and "abc" are
            // false. NULL and the remaining kinds count as not existing.
            exists = v.kind_case() == mw::Value::kInteger ? v.integer() > 0
                     : v.kind_case() == mw::Value::kReal  ? v.real() > 0
                     : v.kind_case() == mw::Value::kText  ? std::atoll(v.text().c_str()) > 0
                                                          : false;
        }
        reply->set_exists(exists);
    });
}

grpc::Status TaskService::GenerateId(Ctx* ctx, const mw::GenerateIdRequest* req, mw::ValueReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        *reply->mutable_value() = generateId(call.connection(), req->table(), req->key_field(), req->mask());
    });
}

grpc::Status TaskService::FreeUnusedId(Ctx* ctx, const mw::FreeIdRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        freeUnusedId(call.connection(), req->table(), req->key_field(), req->value());
    });
}

grpc::Status TaskService::RunStoredProc(Ctx* ctx, const mw::StoredProcRequest* req, mw::StoredProcReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        // strcasecmp returns 0 on a match, so "pagingquery" is accepted too; any other name is
        // refused before a connection is used.
        if (strcasecmp(req->procedure().c_str(), "PagingQuery") != 0)
            throw CallError(mw::BAD_REQUEST, "no stored procedure " + req->procedure());
        Connection& c = call.connection();
        // The statements the paging query prepares are judged as the client's, as for record
        // writes.
        c.asClient([&] { runPagingQuery(c, req->params(), *reply); });
    });
}

grpc::Status TaskService::AddUser(Ctx* ctx, const mw::UserRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        // Comes before the connection is used, so a refused caller changes nothing. The other
        // administrator calls begin the same way.
        requireAdministrator(call);
        addAccount(call.connection(), *req);
    });
}

grpc::Status TaskService::UpdateUser(Ctx* ctx, const mw::UserRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        requireAdministrator(call);
        updateAccount(call.connection(), *req);
    });
}

grpc::Status TaskService::RemoveUser(Ctx* ctx, const mw::UserRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        requireAdministrator(call);
        removeAccount(call.connection(), *req);
    });
}

grpc::Status TaskService::ChangePassword(Ctx* ctx, const mw::PasswordRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        // Taken from the session and not from the request, so operators can change no password
        // here but their own.
        const std::string& account = call.session().caller.account;
        const std::string address = clientAddress(*ctx);
        // A session left open on a desk is no licence to guess its operator's password.
        if (const auto wait = throttle_.wait(account, address); wait.count() > 0)
            throw CallError(mw::TOO_MANY_ATTEMPTS, tooManyAttempts(wait));
        try {
            changePassword(call.connection(), account, req->old_password(), req->new_password(), passwordIterations_);
        } catch (const CallError& e) {
            // Only a mismatch of the old password counts as a guess; other errors pass through
            // uncounted. The flag is true because a signed-on account is known to exist.
            if (e.code() == mw::PASSWORD_MISMATCH) throttle_.failed(account, true, address);
            throw;
        }
        // Reached only when the change went through, since each failure is thrown on above.
        throttle_.succeeded(account);
    });
}

// Unlike ChangePassword, it takes the account from the request and asks for no old password, so
// the administrator check is what guards it.
grpc::Status TaskService::SetPassword(Ctx* ctx, const mw::PasswordRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        requireAdministrator(call);
        storePassword(call.connection(), req->account(), req->new_password(), passwordIterations_);
    });
}

grpc::Status TaskService::AddTerminal(Ctx* ctx, const mw::TerminalRequest* req, mw::TerminalReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        requireAdministrator(call);
        AddedTerminal added = addCheckinTerminal(call.connection(), req->branch(), req->name());
        reply->set_id(added.id);
        // The token is handed out in this reply alone; ListTerminals and RevokeTerminal leave it
        // unset, so the client has to keep it.
        reply->set_token(std::move(added.token));
    });
}

grpc::Status TaskService::RevokeTerminal(Ctx* ctx, const mw::TerminalRequest* req, mw::TerminalReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        requireAdministrator(call);
        // A false result means nothing was revoked for that id, and the client gets BAD_REQUEST
        // naming it.
        if (!revokeCheckinTerminal(call.connection(), req->id()))
            throw CallError(mw::BAD_REQUEST, "no terminal " + std::to_string(req->id()));
        reply->set_id(req->id());
    });
}

grpc::Status TaskService::ListTerminals(Ctx* ctx, const mw::TerminalRequest* req, mw::TerminalReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        requireAdministrator(call);
        for (const CheckinTerminal& t : checkinTerminals(call.connection())) {
            mw::Terminal* out = reply->add_terminals();
            out->set_id(t.id);
            out->set_name(t.name);
            out->set_branch(t.branch);
            // Copied as a flag, so the list can show revoked terminals beside live ones.
            out->set_revoked(t.revoked);
        }
    });
}

grpc::Status TaskService::BackupDatabase(Ctx* ctx, const mw::BackupRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        requireAdministrator(call);
        // The client's path is resolved against the data directory first; if that throws, no
        // backup is started.
        backupDatabase(call.connection(), resolveBackupPath(dataDir_, req->path()));
    });
}

grpc::Status TaskService::RestoreDatabase(Ctx* ctx, const mw::BackupRequest* req, mw::ExecuteReply* reply) {
    return inSession(ctx, req->session(), reply, [&](SessionCall& call) {
        requireAdministrator(call);
        // The restore runs on the call's connection, which would be the pinned one with its
        // uncommitted work.
        if (call.session().pinned) throw CallError(mw::BAD_REQUEST, "end the open transaction before a restore");
        // Must return before the registry is told; if it throws, operatorsChanged is skipped and
        // the sessions go on as before.
        restoreDatabase(call.connection(), resolveBackupPath(dataDir_, req->path()), passwordIterations_);
        sessions_.operatorsChanged();  // the restored operators decide from now on
    });
}

}  // namespace quorvel::server
