#pragma once
// The middleware contract spoken directly over gRPC, for server tests and benchmarks.
#include "middleware.grpc.pb.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

class WireClient {
public:
    WireClient(const std::string& address, int taskPort);

    mw::ConnectReply connect(const std::string& account, const std::string& password, const std::string& key);
    // Connects and keeps the session; throws when refused.
    void signOn(const std::string& account, const std::string& password, const std::string& key);

    const std::string& session() const { return session_; }
    void setSession(std::string session) { session_ = std::move(session); }
    mw::Task::Stub& stub() { return *stub_; }

    mw::DatasetReply read(const std::string& sql);
    // Every reply of a block read, in order; a refused read ends with a reply that carries the error.
    std::vector<mw::DatasetReply> readInBlocks(const std::string& sql, int blockSize);
    mw::ExecuteReply execute(const std::string& sql);
    mw::ExecuteReply batch(const std::vector<std::string>& statements);
    mw::ExecuteReply call(grpc::Status (mw::Task::Stub::*method)(grpc::ClientContext*, const mw::SessionRequest&,
                                                                 mw::ExecuteReply*));
    mw::StoredProcReply page(const std::string& select, int64_t page, int64_t size);
    // BackupDatabase or RestoreDatabase with a file name.
    mw::ExecuteReply backupCall(grpc::Status (mw::Task::Stub::*method)(grpc::ClientContext*, const mw::BackupRequest&,
                                                                       mw::ExecuteReply*),
                                const std::string& path);

    // ChangePassword of the session's own operator, or SetPassword of account's.
    mw::ExecuteReply changePassword(const std::string& oldPassword, const std::string& newPassword);
    mw::ExecuteReply setPassword(const std::string& account, const std::string& newPassword);
    // AddUser, UpdateUser or RemoveUser for the account id.
    mw::ExecuteReply userCall(grpc::Status (mw::Task::Stub::*method)(grpc::ClientContext*, const mw::UserRequest&,
                                                                     mw::ExecuteReply*),
                              const std::string& id);

    // Text of a value as a test compares it (NULL as "NULL").
    static std::string text(const mw::Value& value);
    // The first column of the first row of a read that must succeed.
    std::string scalar(const std::string& sql);

private:
    std::shared_ptr<grpc::Channel> channel_;
    std::unique_ptr<mw::Task::Stub> stub_;
    std::string session_;
};

}  // namespace quorvel::testing
