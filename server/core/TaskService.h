/*
 * Declares the gRPC service through which clients sign on, query, write, run transactions and
 * administer the server. Connect yields a session token, and later requests carry it to say whose
 * session they act for. The handlers share the database, the session registry and one throttle,
 * while the settings are copied at construction. The inSession template is private and defined in
 * the source file, which works because its callers are all there.
 */
#pragma once
// The task port: sign-on and every accessor operation, each on behalf of a live session.
#include "core/Database.h"
#include "core/ServerOptions.h"
#include "core/SessionRegistry.h"
#include "core/SignOnThrottle.h"
#include "middleware.grpc.pb.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace quorvel::server {

class SessionCall;

// gRPC may run handlers of a synchronous service on several threads at once, all on this one
// object. The copied settings are not changed after construction, so a new field that handlers
// modify needs its own protection.
class TaskService final : public mw::Task::Service {
public:
    // Keeps references to db and sessions, so both must outlive the service; what it needs from
    // options is read here, and options is not kept.
    TaskService(Database& db, SessionRegistry& sessions, const ServerOptions& options)
        : db_(db),
          sessions_(sessions),
          transferKey_(options.transferKey),
          dataDir_(options.dataDir),
          heartbeatMs_(static_cast<int>(options.heartbeat.count())),
          passwordIterations_(options.passwordIterations),
          throttle_(options.signOnClock),
          statementTimeLimit_(options.statementTimeLimit) {}

    using Ctx = grpc::ServerContext;
    grpc::Status Connect(Ctx*, const mw::ConnectRequest*, mw::ConnectReply*) override;
    grpc::Status Disconnect(Ctx*, const mw::SessionRequest*, mw::ExecuteReply*) override;
    grpc::Status BindRoleId(Ctx*, const mw::BindRoleRequest*, mw::ExecuteReply*) override;
    grpc::Status ReadDataset(Ctx*, const mw::SqlRequest*, mw::DatasetReply*) override;
    grpc::Status ReadDatasets(Ctx*, const mw::MultiSqlRequest*, mw::DatasetsReply*) override;
    grpc::Status SignIn(Ctx*, const mw::SignInRequest*, mw::SignInReply*) override;
    // The one streaming call: rows go out in blocks, and an error follows as a final message.
    grpc::Status ReadLargeDataset(Ctx*, const mw::LargeReadRequest*, grpc::ServerWriter<mw::DatasetReply>*) override;
    grpc::Status ReadSimpleResult(Ctx*, const mw::SqlRequest*, mw::ValueReply*) override;
    grpc::Status ExecuteCommand(Ctx*, const mw::SqlRequest*, mw::ExecuteReply*) override;
    grpc::Status ExecuteSql(Ctx*, const mw::ExecuteRequest*, mw::ExecuteReply*) override;
    grpc::Status ExecuteBatchSql(Ctx*, const mw::BatchRequest*, mw::ExecuteReply*) override;
    grpc::Status AppendRecord(Ctx*, const mw::RecordRequest*, mw::ExecuteReply*) override;
    grpc::Status UpdateRecord(Ctx*, const mw::RecordRequest*, mw::ExecuteReply*) override;
    grpc::Status WriteDataset(Ctx*, const mw::WriteDatasetRequest*, mw::ExecuteReply*) override;
    grpc::Status UpdateDataset(Ctx*, const mw::WriteDatasetRequest*, mw::ExecuteReply*) override;
    // Opens a transaction that spans calls; it ends with CommitTrans or RollbackTrans, and a
    // second BeginTrans before that is refused.
    grpc::Status BeginTrans(Ctx*, const mw::SessionRequest*, mw::ExecuteReply*) override;
    grpc::Status CommitTrans(Ctx*, const mw::SessionRequest*, mw::ExecuteReply*) override;
    grpc::Status RollbackTrans(Ctx*, const mw::SessionRequest*, mw::ExecuteReply*) override;
    grpc::Status CheckValueExists(Ctx*, const mw::SqlRequest*, mw::ExistsReply*) override;
    grpc::Status GenerateId(Ctx*, const mw::GenerateIdRequest*, mw::ValueReply*) override;
    grpc::Status FreeUnusedId(Ctx*, const mw::FreeIdRequest*, mw::ExecuteReply*) override;
    grpc::Status RunStoredProc(Ctx*, const mw::StoredProcRequest*, mw::StoredProcReply*) override;
    grpc::Status AddUser(Ctx*, const mw::UserRequest*, mw::ExecuteReply*) override;
    grpc::Status UpdateUser(Ctx*, const mw::UserRequest*, mw::ExecuteReply*) override;
    grpc::Status RemoveUser(Ctx*, const mw::UserRequest*, mw::ExecuteReply*) override;
    grpc::Status ChangePassword(Ctx*, const mw::PasswordRequest*, mw::ExecuteReply*) override;
    grpc::Status SetPassword(Ctx*, const mw::PasswordRequest*, mw::ExecuteReply*) override;
    grpc::Status AddTerminal(Ctx*, const mw::TerminalRequest*, mw::TerminalReply*) override;
    grpc::Status RevokeTerminal(Ctx*, const mw::TerminalRequest*, mw::TerminalReply*) override;
    grpc::Status ListTerminals(Ctx*, const mw::TerminalRequest*, mw::TerminalReply*) override;
    grpc::Status BackupDatabase(Ctx*, const mw::BackupRequest*, mw::ExecuteReply*) override;
    // Refused while the caller's own session has a transaction open.
    grpc::Status RestoreDatabase(Ctx*, const mw::BackupRequest*, mw::ExecuteReply*) override;

private:
    // Runs fn for the session of token, its statements stopped at the call's limit; any
    // failure goes into reply's error.
    template <class Reply, class Fn>
    grpc::Status inSession(Ctx* ctx, const std::string& token, Reply* reply, Fn&& fn);

    // Not owned, like the registry below.
    Database& db_;
    SessionRegistry& sessions_;
    std::string transferKey_;
    // Backup and restore paths are resolved against this directory.
    std::filesystem::path dataDir_;
    int heartbeatMs_;
    // Used wherever a password is stored: by ChangePassword, SetPassword and a restore.
    int passwordIterations_;
    // One for the whole service, so wrong passwords given to Connect and to ChangePassword add up.
    SignOnThrottle throttle_;
    // Joined with each call's context to form the limit its statements run under.
    std::chrono::milliseconds statementTimeLimit_;
};

}  // namespace quorvel::server
