/*
 * Brings the desk server up and takes it down again. start opens the database, then builds the
 * sessions, the two gRPC services with a port each, the web server and a thread that sweeps the
 * sessions, each part resting on those before it. stop ends the sweeper first, then the running
 * statements, the ports and at last the sessions. It also runs from the destructor, and after a
 * start that failed halfway, so it tests each part before touching it.
 */
#include "core/Server.h"

#include "core/Database.h"
#include "core/MessageService.h"
#include "core/OwnerOnly.h"
#include "core/ReplySize.h"
#include "core/Schema.h"
#include "core/SessionRegistry.h"
#include "core/TaskService.h"
#include "core/SmsGateway.h"
#include "core/WebServer.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace quorvel::server {
namespace {

constexpr const char* kPasswordFile = "first-operator-password.txt";

std::string generatePassword() {
    // Leaves out i, l, o, I, O, 0 and 1, which are easily misread when a password is copied by
    // hand.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device rd;
    std::string password;
    // sizeof counts the closing null character, which must not be drawn.
    for (int i = 0; i < 12; ++i) password += alphabet[rd() % (sizeof alphabet - 1)];
    return password;
}

// The generated password is kept where only the server's own user can read it.
void keepPassword(const std::filesystem::path& file, const std::string& password) {
    // The file exists with its narrow mode before the password is written; the stream opens it and
    // keeps that mode.
    makeOwnerOnlyFile(file);
    std::ofstream(file) << password << '\n';
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw StartError("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<grpc::ServerCredentials> credentials(const ServerOptions& options) {
    // Plain connections need both paths empty. With just one set the start fails, so a
    // half-finished TLS setup does not turn into an unencrypted port.
    if (options.tlsCertificate.empty() && options.tlsKey.empty()) return grpc::InsecureServerCredentials();
    if (options.tlsCertificate.empty() || options.tlsKey.empty())
        throw StartError("TLS needs both a certificate and its key");
    grpc::SslServerCredentialsOptions ssl;
    // gRPC's pair holds the private key first, then the certificate.
    ssl.pem_key_cert_pairs.push_back({readFile(options.tlsKey), readFile(options.tlsCertificate)});
    return grpc::SslServerCredentials(ssl);
}

// bound receives the port really opened, which matters when port is 0 and the system picks one. It
// is filled in by BuildAndStart and stays 0 when the address could not be bound.
std::unique_ptr<grpc::Server> listen(grpc::Service& service, const ServerOptions& options, int port, int& bound) {
    const std::string& address = options.listen;
    grpc::ServerBuilder builder;
    builder.AddListeningPort(address + ":" + std::to_string(port), credentials(options), &bound);
    builder.RegisterService(&service);
    // A desk that vanishes without closing its connection is noticed within seconds.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, 5000);
    // Five quiet seconds bring a ping and five more without an answer close the connection, about
    // ten in all.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 5000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    // The desks may ping as well: once a second is accepted without data, and with 0 strikes no
    // connection is closed for pinging too often.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 1000);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    // With port sharing on, a second server could open the same port and the system would divide
    // the connections between the two.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    builder.SetMaxReceiveMessageSize(static_cast<int>(kMaxMessageBytes));
    builder.SetMaxSendMessageSize(static_cast<int>(kMaxMessageBytes));
    auto server = builder.BuildAndStart();
    if (!server || bound == 0)
        throw StartError("cannot listen on " + address + ":" + std::to_string(port) +
                         " (port taken or address unusable)");
    return server;
}

}  // namespace

// The order of the members matters, as they are destroyed from last to first: web goes before the
// smsGateway and checkinApi it points to, the gRPC servers before their services, and db after all
// that use it.
struct Server::Impl {
    ServerOptions options;
    std::unique_ptr<Database> db;
    std::unique_ptr<SessionRegistry> sessions;
    std::unique_ptr<TaskService> task;
    std::unique_ptr<MessageService> message;
    std::unique_ptr<grpc::Server> taskServer, messageServer;
    std::unique_ptr<SmsGateway> smsGateway;
    std::unique_ptr<CheckinApi> checkinApi;
    std::unique_ptr<WebServer> web;
    int taskPort = 0, messagePort = 0;
    std::string generatedPassword;

    std::thread sweeper;
    // Guards stopping and stopped.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool stopped = false;

    void openDatabase() {
        const auto file = databaseFileIn(options.dataDir);
        try {
            createOwnerOnlyDirectories(options.dataDir / "update");
            createOwnerOnlyDirectories(options.dataDir / "backup");
            // SQLite would create the file with the umask's mode; its journal files take the file's.
            if (options.databaseUrl.empty() && !std::filesystem::exists(file)) makeOwnerOnlyFile(file);
        } catch (const std::system_error& e) {
            throw StartError("data directory " + options.dataDir.string() + " is unusable: " + e.what());
        }
        db = std::make_unique<Database>(DatabaseLocation{file, options.databaseUrl});
        try {
            Lease connection(*db);
            if (ensureSchema(*connection, options.passwordIterations)) {
                std::string password = options.initPassword;
                // Reached for a new database alone. A password from the options wins; a generated
                // one is written to its file before the seeding, so it is on record by the time it
                // is in use. Otherwise generatedPassword stays empty.
                if (password.empty()) {
                    password = generatedPassword = generatePassword();
                    keepPassword(options.dataDir / kPasswordFile, password);
                }
                seedNewDatabase(*connection, password, options.passwordIterations);
            }
        } catch (const CallError& e) {
            throw StartError("database in " + options.dataDir.string() + " is unusable: " + e.what());
        }
    }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

Server::~Server() { stop(); }

void Server::start() {
    Impl& d = *impl_;
    // Tested before anything is created on disk.
    if (d.options.transferKey.empty()) throw StartError("a transfer key is required");
    d.openDatabase();
    d.sessions = std::make_unique<SessionRegistry>(*d.db, d.options.idleTimeout, d.options.transactionIdleTimeout);
    d.task = std::make_unique<TaskService>(*d.db, *d.sessions, d.options);
    d.message = std::make_unique<MessageService>(*d.sessions, d.options.heartbeat);
    d.taskServer = listen(*d.task, d.options, d.options.taskPort, d.taskPort);
    d.messageServer = listen(*d.message, d.options, d.options.messagePort, d.messagePort);
    try {
        if (d.options.smsGateway) d.smsGateway = std::make_unique<SmsGateway>(d.options.dataDir, d.options.signOnClock);
        if (d.options.checkinApi) d.checkinApi = std::make_unique<CheckinApi>(*d.db, d.options.checkin);
        // With TLS on, the web port speaks HTTPS with the same certificate as the task port.
        WebTls tls;
        if (!d.options.tlsCertificate.empty()) tls = {readFile(d.options.tlsCertificate), readFile(d.options.tlsKey)};
        d.web = std::make_unique<WebServer>(d.options.dataDir / "update", d.options.listen, d.options.webPort,
                                            d.smsGateway.get(), d.checkinApi.get(), std::move(tls));
    } catch (const std::exception& e) {
        throw StartError(e.what());
    }
    // Often enough that a session outlives its time-out by a fraction of it at most.
    const auto sweepEvery = std::min<std::chrono::milliseconds>(
        {std::chrono::seconds(1), d.options.idleTimeout / 4, d.options.transactionIdleTimeout / 4});
    d.sweeper = std::thread([&d, sweepEvery] {
        // The lock is released while waiting and held during a sweep. The predicate ends the loop
        // as soon as stop sets stopping, without waiting out the interval, which is 500 ms for a
        // shortest time-out of 2 seconds.
        std::unique_lock lock(d.mutex);
        while (!d.wake.wait_for(lock, sweepEvery, [&] { return d.stopping; })) d.sessions->sweep();
    });
}

void Server::stop() {
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        // A second call returns here, even while the first is still at work.
        if (d.stopped) return;
        // Set under the mutex, so the sweeper cannot miss the change between testing it and going
        // to sleep.
        d.stopped = d.stopping = true;
    }
    d.wake.notify_all();
    // Joined after the mutex is released, since the sweeper needs it to wake up.
    if (d.sweeper.joinable()) d.sweeper.join();
    if (d.message) d.message->stop();
    // The ports wait for the calls under way: their statements stop first.
    if (d.sessions) d.sessions->stopAll();
    // One point in time for both servers: together they get 2 seconds, after which gRPC cancels
    // the calls still open.
    const auto deadline = std::chrono::system_clock::now() + std::chrono::seconds(2);
    if (d.messageServer) d.messageServer->Shutdown(deadline);
    if (d.taskServer) d.taskServer->Shutdown(deadline);
    if (d.web) d.web->stop();
    // Last, when the ports are closed and no new call can reach a session.
    if (d.sessions) d.sessions->endAll();
}

// Blocks until the task server is shut down by stop, called from another thread; without a task
// server it returns at once.
void Server::wait() {
    if (impl_->taskServer) impl_->taskServer->Wait();
}

int Server::taskPort() const { return impl_->taskPort; }
int Server::messagePort() const { return impl_->messagePort; }
int Server::webPort() const { return impl_->web ? impl_->web->port() : 0; }
const std::string& Server::generatedPassword() const { return impl_->generatedPassword; }
// The path is given whether or not a password was written there.
std::filesystem::path Server::generatedPasswordFile() const { return impl_->options.dataDir / kPasswordFile; }

}  // namespace quorvel::server
