// The server's memory for a result far past the 64 MB reply cap (430 MB of rows):
// read whole, which the server refuses once the cap is passed, against read in
// blocks of 50, which must deliver it all. Each read runs in a process of its own
// (server in-process), so its peak memory is its own.
//
//   reply_cap_bench                  both reads and the comparison
//   reply_cap_bench whole|blocks     one read, one line of figures
#include "TestServer.h"
#include "WireClient.h"

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kRows = 6880;  // of 64 KB each: 430 MB
constexpr int kRowBytes = 64 * 1024;

// A figure of /proc/self/status in MB ("VmHWM" the peak resident size, "VmRSS" the current one).
double StatusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return -1;
}

// Lets the peak start again from what is resident now, so starting the server does not count.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string Select() {
    return "with n(i) as (select 1 union all select i+1 from n where i<" + std::to_string(kRows) +
           ") select i, zeroblob(" + std::to_string(kRowBytes) + ") as b from n";
}

// Reads the result in blocks as the desk does, keeping none of them; the rows that arrived.
int64_t ReadInBlocks(quorvel::testing::WireClient& client, std::string& failure) {
    grpc::ClientContext ctx;
    quorvel::mw::LargeReadRequest req;
    req.set_session(client.session());
    req.set_sql(Select());
    req.set_block_size(50);
    auto reader = client.stub().ReadLargeDataset(&ctx, req);
    int64_t rows = 0;
    for (quorvel::mw::DatasetReply block; reader->Read(&block);) {
        if (block.error().code() != 0) failure = block.error().text();
        rows += block.dataset().rows_size();
    }
    const grpc::Status status = reader->Finish();
    if (!status.ok()) failure = status.error_message();
    return rows;
}

int RunOne(const std::string& mode) {
    quorvel::testing::TestServer server;
    quorvel::testing::WireClient client(server.address(), server.taskPort());
    client.signOn(quorvel::testing::TestServer::kAccount, quorvel::testing::TestServer::kPassword,
                  server.transferKey());
    const double startMb = StatusMb("VmRSS");
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    int64_t rows = 0;
    if (mode == "whole") {
        try {
            const auto reply = client.read(Select());
            failure = reply.error().text();
            rows = reply.dataset().rows_size();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    } else {
        rows = ReadInBlocks(client, failure);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-6s rows %6lld  %6.2f s  peak rise %7.1f MB  %s\n", mode.c_str(), static_cast<long long>(rows),
                seconds, StatusMb("VmHWM") - startMb, failure.empty() ? "delivered" : failure.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) return RunOne(argv[1]);
    std::printf("a result of %d rows of %d KB (%d MB) through ReadDataset and ReadLargeDataset\n", kRows,
                kRowBytes / 1024, kRows * (kRowBytes / 1024) / 1024);
    std::fflush(stdout);  // before the runs' own lines
    for (const char* mode : {"whole", "blocks"}) {
        const std::string command = "\"" + std::string(argv[0]) + "\" " + mode;
        if (std::system(command.c_str()) != 0) return 1;
    }
    return 0;
}
