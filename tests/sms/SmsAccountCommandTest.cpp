// The gateway's accounts as an administrator keeps them: quorvel-server --sms-account,
// then the server started with --sms-gateway and reached through the library.
#include "ServerProcess.h"
#include "ReferenceSmsGateway.h"
#include "WinsmsLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace quorvel::testing {
namespace {

// Each test gets its own directory, and everything the command or server writes goes under its
// data subdirectory. The command and the server are given the same data directory in turn, which
// is how an account saved by one process reaches the next.
class SmsAccountCommand : public ::testing::Test {
protected:
    SmsAccountCommand() {
        std::random_device rd;
        scratch_ = std::filesystem::temp_directory_path() / ("quorvel-sms-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(scratch_);
    }
    ~SmsAccountCommand() override {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters in a destructor:
        // an exception there would end the whole test program.
        std::filesystem::remove_all(scratch_, ec);
    }

    // Runs the command to its end; its exit status and what it printed.
    std::pair<int, std::string> run(std::vector<std::string> arguments, const std::vector<std::string>& environment = {}) {
        // The shared options go in front of the caller's. The vector was taken by value, so a list
        // kept in a test table is not altered. One password iteration keeps each run quick.
        arguments.insert(arguments.begin(), {"--data-dir", (scratch_ / "data").string(), "--password-iterations", "1"});
        ServerProcess command(arguments, environment);
        const int status = command.wait();
        return {status, command.output()};
    }

    // The temporary stream closes at the end of its statement, so the line is on disk before the
    // path is returned. Every call rewrites the same file, so only the latest password can be read
    // from it.
    std::filesystem::path passwordFile(const std::string& password) {
        std::ofstream(scratch_ / "pw") << password << "\n";
        return scratch_ / "pw";
    }

    std::filesystem::path scratch_;
};

TEST_F(SmsAccountCommand, AnAccountMadeOnTheCommandLineSendsThroughTheRunningGateway) {
    const auto [made, said] =
        run({"--sms-account", "shop-01", "--sms-password-file", passwordFile("first pw").string(), "--sms-balance", "12.5"});
    ASSERT_EQ(made, 0) << said;
    EXPECT_NE(said.find("sms account shop-01 saved"), std::string::npos) << said;
    // A new password from the environment; the balance stays.
    EXPECT_EQ(run({"--sms-account", "shop-01"}, {"QUORVEL_SMS_PASSWORD=second pw"}).first, 0);
    std::ifstream stored(scratch_ / "data" / "sms-gateway" / "accounts");
    const std::string accounts((std::istreambuf_iterator<char>(stored)), {});
    EXPECT_NE(accounts.find("shop-01\t12.50\tpbkdf2-sha256$"), std::string::npos) << accounts;
    // Both passwords, "first pw" and "second pw", contain a blank followed by pw, so one search
    // shows that neither was stored in plain text.
    EXPECT_EQ(accounts.find(" pw"), std::string::npos) << accounts;

    ServerProcess server({"--data-dir", (scratch_ / "data").string(), "--task-port", "0", "--message-port", "0",
                          "--web-port", "0", "--init-password", "op-pw", "--sms-gateway"});
    ASSERT_TRUE(server.waitForLine("batches kept in")) << server.output();
    const std::string output = server.output();
    const size_t at = output.find("reference SMS gateway at ");
    ASSERT_NE(at, std::string::npos) << output;
    // 25 is the length of "reference SMS gateway at ", so the URL starts at at + 25 and runs up to
    // the next comma.
    const std::string url = output.substr(at + 25, output.find(',', at) - at - 25);

    WinsmsLibrary library;
    useSmsGateway(scratch_ / "winsms.ini", url);
    EXPECT_EQ(library.remoney("shop-01", "first pw"), "-101/账号或密码错误");
    EXPECT_EQ(library.remoney("shop-01", "second pw"), "12.50");
    // rfind with position 0 can match only at the start, which makes this a prefix test. One
    // message costs 0.10, so 12.50 becomes 12.40; whatever follows the last slash is left open.
    EXPECT_EQ(library.sendsms("shop-01", "second pw", "13800000000", "hi").rfind("000/Send:1/Consumption:0.10/Balance:12.40/", 0),
              0u);
    server.interrupt();
    EXPECT_EQ(server.wait(), 0);
    EXPECT_EQ(server.output().find("second pw"), std::string::npos);
}

TEST_F(SmsAccountCommand, WrongUseIsRefusedAndChangesNothing) {
    struct Case {
        std::string what;
        std::vector<std::string> arguments;
        int status;
        std::string says;
    };
    const std::string pw = passwordFile("pw").string();
    // Status 2 goes with options that are malformed or lack their companion, status 1 with an
    // account that is itself refused.
    const Case cases[] = {
        {"a new account without a password", {"--sms-account", "shop-01", "--sms-balance", "5"}, 1, "needs a password"},
        {"a name with a slash", {"--sms-account", "../x", "--sms-password-file", pw}, 1, "account name"},
        {"a balance with three decimals", {"--sms-account", "shop-01", "--sms-password-file", pw, "--sms-balance", "1.005"},
         2, "--sms-balance needs an amount"},
        {"a negative balance", {"--sms-account", "shop-01", "--sms-password-file", pw, "--sms-balance", "-1"}, 2,
         "--sms-balance needs an amount"},
        {"a balance without an account", {"--sms-balance", "5"}, 2, "need --sms-account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [status, said] = run(c.arguments);
        EXPECT_EQ(status, c.status) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    // The cases share one data directory, so this single check after the loop covers them all.
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "data" / "sms-gateway" / "accounts"));
}

}  // namespace
}  // namespace quorvel::testing
