/*
 * Sends requests to the task service over one channel and hands each reply back whole. Every call
 * builds its own ClientContext, because gRPC allows a context only one call, and apart from
 * connect each puts the stored session into its request, so signOn or setSession comes first. A
 * failed gRPC status becomes a runtime_error. An error carried inside a reply is left for the test
 * to inspect, except in signOn and scalar, which throw on it.
 */
#include "WireClient.h"

#include <grpcpp/grpcpp.h>

#include <stdexcept>

namespace quorvel::testing {

namespace {

// Takes replies of any size, so a test sees what the server sends rather than this side's limit.
std::shared_ptr<grpc::Channel> channelTo(const std::string& address, int taskPort) {
    grpc::ChannelArguments args;
    // Without this, gRPC fails a reply above its default limit of 4 MB instead of delivering it.
    args.SetMaxReceiveMessageSize(-1);
    // The channel is plaintext and connects lazily, so a wrong address or a TLS port shows up as a
    // failed first call, not here.
    return grpc::CreateCustomChannel(address + ":" + std::to_string(taskPort), grpc::InsecureChannelCredentials(),
                                     args);
}

}  // namespace

// The stub is made from channel_, so channel_ must stay declared before stub_ in the class.
WireClient::WireClient(const std::string& address, int taskPort)
    : channel_(channelTo(address, taskPort)), stub_(mw::Task::NewStub(channel_)) {}

// Leaves session_ alone, so a test can try a refused or second sign-on and still hold its earlier
// session.
mw::ConnectReply WireClient::connect(const std::string& account, const std::string& password, const std::string& key) {
    grpc::ClientContext ctx;
    mw::ConnectRequest req;
    req.set_account(account);
    req.set_password(password);
    req.set_transfer_key(key);
    mw::ConnectReply reply;
    const grpc::Status status = stub_->Connect(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("Connect: " + status.error_message());
    return reply;
}

// session_ is replaced only once the outcome is CONNECTED; after a refusal the previous one is
// still in place.
void WireClient::signOn(const std::string& account, const std::string& password, const std::string& key) {
    const mw::ConnectReply reply = connect(account, password, key);
    if (reply.outcome() != mw::CONNECTED) throw std::runtime_error("sign-on refused: " + reply.message());
    session_ = reply.session();
}

// A statement's own error arrives in reply.error() and does not throw; scalar shows the check, a
// nonzero code.
mw::DatasetReply WireClient::read(const std::string& sql) {
    grpc::ClientContext ctx;
    mw::SqlRequest req;
    req.set_session(session_);
    req.set_sql(sql);
    mw::DatasetReply reply;
    const grpc::Status status = stub_->ReadDataset(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("ReadDataset: " + status.error_message());
    return reply;
}

std::vector<mw::DatasetReply> WireClient::readInBlocks(const std::string& sql, int blockSize) {
    grpc::ClientContext ctx;
    mw::LargeReadRequest req;
    req.set_session(session_);
    req.set_sql(sql);
    req.set_block_size(blockSize);
    auto reader = stub_->ReadLargeDataset(&ctx, req);
    std::vector<mw::DatasetReply> blocks;
    // The one block variable is used again after being moved from, which works because each Read
    // parses into it afresh.
    for (mw::DatasetReply block; reader->Read(&block);) blocks.push_back(std::move(block));
    // Read returns false both at the end of the stream and on a failure, and only Finish tells the
    // two apart. When it throws, the blocks already read are lost to the caller.
    const grpc::Status status = reader->Finish();
    if (!status.ok()) throw std::runtime_error("ReadLargeDataset: " + status.error_message());
    return blocks;
}

mw::ExecuteReply WireClient::execute(const std::string& sql) {
    grpc::ClientContext ctx;
    mw::SqlRequest req;
    req.set_session(session_);
    req.set_sql(sql);
    mw::ExecuteReply reply;
    const grpc::Status status = stub_->ExecuteCommand(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("ExecuteCommand: " + status.error_message());
    return reply;
}

mw::ExecuteReply WireClient::batch(const std::vector<std::string>& statements) {
    grpc::ClientContext ctx;
    mw::BatchRequest req;
    req.set_session(session_);
    // Statements travel in the vector's order, and an empty vector sends a batch with no
    // statements.
    for (const auto& s : statements) req.add_statements(s);
    mw::ExecuteReply reply;
    const grpc::Status status = stub_->ExecuteBatchSql(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("ExecuteBatchSql: " + status.error_message());
    return reply;
}

// One body for the stub methods that need nothing but a session. A member pointer carries no name,
// so the exception text cannot say which method failed.
mw::ExecuteReply WireClient::call(grpc::Status (mw::Task::Stub::*method)(grpc::ClientContext*,
                                                                         const mw::SessionRequest&,
                                                                         mw::ExecuteReply*)) {
    grpc::ClientContext ctx;
    mw::SessionRequest req;
    req.set_session(session_);
    mw::ExecuteReply reply;
    // A call binds tighter than .*, hence the brackets around the member access; stub_ is
    // dereferenced first because a unique_ptr has no ->* operator.
    const grpc::Status status = ((*stub_).*method)(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("call: " + status.error_message());
    return reply;
}

// page and size are sent unchecked, so a test can also try zero or negative numbers on the server.
mw::StoredProcReply WireClient::page(const std::string& select, int64_t page, int64_t size) {
    grpc::ClientContext ctx;
    mw::StoredProcRequest req;
    req.set_session(session_);
    req.set_procedure("PagingQuery");
    // Appends one parameter and returns its value for the caller to fill. The declared type and
    // the set_ call that follows are independent of each other, so each line below has to keep
    // them matching.
    auto put = [&](const char* name, mw::FieldType type, mw::ParamDirection dir) {
        auto* g = req.mutable_params()->add_goods();
        g->set_name(name);
        g->set_type(type);
        g->set_direction(dir);
        return g->mutable_value();
    };
    put("@sqlstr", mw::FT_STRING, mw::PD_INPUT)->set_text(select);
    put("@currentpage", mw::FT_INTEGER, mw::PD_INPUT)->set_integer(page);
    put("@pagesize", mw::FT_INTEGER, mw::PD_INPUT)->set_integer(size);
    // The only parameter sent as input-output, which lets the server return a number through it;
    // it goes in as 0.
    put("@allrecords", mw::FT_INTEGER, mw::PD_INPUT_OUTPUT)->set_integer(0);
    mw::StoredProcReply reply;
    const grpc::Status status = stub_->RunStoredProc(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("RunStoredProc: " + status.error_message());
    return reply;
}

mw::ExecuteReply WireClient::changePassword(const std::string& oldPassword, const std::string& newPassword) {
    grpc::ClientContext ctx;
    mw::PasswordRequest req;
    req.set_session(session_);
    req.set_old_password(oldPassword);
    req.set_new_password(newPassword);
    mw::ExecuteReply reply;
    const grpc::Status status = stub_->ChangePassword(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("ChangePassword: " + status.error_message());
    return reply;
}

mw::ExecuteReply WireClient::setPassword(const std::string& account, const std::string& newPassword) {
    grpc::ClientContext ctx;
    mw::PasswordRequest req;
    req.set_session(session_);
    // Names the account and sends no old password, the reverse of changePassword, which sends the
    // old password and leaves the account empty.
    req.set_account(account);
    req.set_new_password(newPassword);
    mw::ExecuteReply reply;
    const grpc::Status status = stub_->SetPassword(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("SetPassword: " + status.error_message());
    return reply;
}

mw::ExecuteReply WireClient::backupCall(grpc::Status (mw::Task::Stub::*method)(grpc::ClientContext*,
                                                                               const mw::BackupRequest&,
                                                                               mw::ExecuteReply*),
                                        const std::string& path) {
    grpc::ClientContext ctx;
    mw::BackupRequest req;
    req.set_session(session_);
    // The database id is fixed, so a test varies only the method and the path, which is sent as
    // given.
    req.set_database_id("Quorvel");
    req.set_path(path);
    mw::ExecuteReply reply;
    const grpc::Status status = ((*stub_).*method)(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("backup call: " + status.error_message());
    return reply;
}

mw::ExecuteReply WireClient::userCall(grpc::Status (mw::Task::Stub::*method)(grpc::ClientContext*,
                                                                             const mw::UserRequest&, mw::ExecuteReply*),
                                      const std::string& id) {
    grpc::ClientContext ctx;
    mw::UserRequest req;
    req.set_session(session_);
    req.set_id(id);
    // Apart from the id, these are fixed sample values, sent whichever method is called; a test
    // that reads the user back compares with these literals.
    req.set_name("前台");
    req.set_type(1);
    req.set_attribute("01-一店");
    req.set_description("02-前台接待");
    mw::ExecuteReply reply;
    const grpc::Status status = ((*stub_).*method)(&ctx, req, &reply);
    if (!status.ok()) throw std::runtime_error("user call: " + status.error_message());
    return reply;
}

// The case follows whichever member of the value is set; with none set it falls to the default and
// reads NULL. A text value that is itself NULL therefore looks the same as a missing one.
std::string WireClient::text(const mw::Value& v) {
    switch (v.kind_case()) {
    case mw::Value::kText:
        return v.text();
    case mw::Value::kInteger:
        return std::to_string(v.integer());
    case mw::Value::kBoolean:
        return v.boolean() ? "1" : "0";
    case mw::Value::kReal:
        // to_string gives six decimals, so 1.5 compares as 1.500000.
        return std::to_string(v.real());
    case mw::Value::kDatetime:
        return v.datetime();
    case mw::Value::kBlob:
        return v.blob();
    default:
        return "NULL";
    }
}

std::string WireClient::scalar(const std::string& sql) {
    const mw::DatasetReply reply = read(sql);
    // The error is checked before the row count, so a refused read reports the server's text and
    // not a missing row.
    if (reply.error().code() != 0) throw std::runtime_error(sql + ": " + reply.error().text());
    if (reply.dataset().rows_size() == 0) throw std::runtime_error(sql + ": no row");
    // Needs a select with at least one column, as values(0) is read without a check.
    return text(reply.dataset().rows(0).values(0));
}

}  // namespace quorvel::testing
