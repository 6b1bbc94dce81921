// Desks signing members in through the desk's own writer while the server process is
// killed, several times over: after each restart every sign-in a desk was told of is
// there, and every member's sign-in count matches its sign-in rows.
#include "ServerProcess.h"
#include "WireClient.h"

#include "common/BuildSettings.h"
#include "data/DbAccessor.h"
#include "data/UserConnection.h"
#include "desk/SignInWriter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <tuple>

namespace quorvel::testing {
namespace {

constexpr int kDesks = 6;
constexpr int kMembersPerDesk = 8;
constexpr int kRounds = 4;
constexpr int kSignInsBeforeKill = 40;  // per round, acknowledged ones
constexpr const char* kPassword = "pw-crash";

struct SignIn {
    std::string card;
    int64_t meeting;
    int64_t serial;
    bool operator<(const SignIn& o) const {
        return std::tie(card, meeting, serial) < std::tie(o.card, o.meeting, o.serial);
    }
};

class CrashConsistency : public ::testing::Test {
protected:
    CrashConsistency() {
        std::random_device rd;
        scratch_ =
            std::filesystem::temp_directory_path() / ("quorvel-crash-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(scratch_);
    }
    ~CrashConsistency() override {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }

    std::vector<std::string> arguments() const {
        return {"--data-dir",      (scratch_ / "data").string(),
                "--task-port",     "0",
                "--message-port",  "0",
                "--web-port",      "0",
                "--init-password", kPassword};
    }

    static std::string card(int desk, int member) { return "C" + std::to_string(desk) + "-" + std::to_string(member); }

    // One desk signs its members in, one after another, until a sign-in fails.
    void deskSignsIn(int desk, ServerProcess::Ports ports) {
        TUserConnection connection;
        connection.UserNodeAddress = "127.0.0.1";
        connection.UserNodeTaskPort = ports.task;
        connection.UserNodeMsgPort = ports.message;
        connection.UserId = "zq001";
        connection.UserPassword = kPassword;
        if (!connection.Connect()) {
            failedWhileUp(desk, "sign-on");
            return;
        }
        TDBAccessor dba;
        dba.UserConn = &connection;
        for (int i = 0;; ++i) {
            const SignInRequest request{QString::fromStdString(card(desk, i % kMembersPerDesk)), "01", 0, 1, 30, 0};
            const SignInOutcome outcome = AttemptSignIn(dba, request);
            if (outcome.status != SignInStatus::SignedIn || !outcome.counted) {
                failedWhileUp(desk, outcome.status == SignInStatus::SignedIn ? "count" : "sign-in");
                break;
            }
            std::lock_guard lock(mutex_);
            acknowledged_.push_back({request.card.toStdString(), outcome.meeting, outcome.serial});
            ++acknowledgedThisRound_;
            wake_.notify_all();
        }
        connection.Disconnect();
    }

    // Once the server is killed every desk's sign-in fails; before that none may.
    void failedWhileUp(int desk, const char* what) {
        if (!killed_) ADD_FAILURE() << "desk " << desk << ": " << what << " failed while the server was up";
    }

    std::filesystem::path scratch_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<SignIn> acknowledged_;
    int acknowledgedThisRound_ = 0;
    std::atomic<bool> killed_{false};
};

TEST_F(CrashConsistency, AcknowledgedSignInsSurviveKillsAndCountsMatchRows) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        ServerProcess server(arguments());
        const auto ports = server.waitUntilListening();
        ASSERT_TRUE(ports) << server.output();
        if (round == 0) {
            WireClient admin("127.0.0.1", ports->task);
            admin.signOn("zq001", kPassword, QUORVEL_DEFAULT_TRANSFER_KEY);
            std::vector<std::string> members;
            for (int d = 0; d < kDesks; ++d)
                for (int m = 0; m < kMembersPerDesk; ++m)
                    // Privileged: a member signs in again and again the same day.
                    members.push_back("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,IsPrivilege) values('" +
                                      card(d, m) + "','会员',1,1,'01',1)");
            ASSERT_EQ(admin.batch(members).error().code(), 0);
        }
        killed_ = false;
        acknowledgedThisRound_ = 0;
        std::vector<std::thread> desks;
        for (int d = 0; d < kDesks; ++d) desks.emplace_back([this, d, p = *ports] { deskSignsIn(d, p); });
        bool enough = false;
        {
            std::unique_lock lock(mutex_);
            enough = wake_.wait_for(lock, std::chrono::seconds(60),
                                    [&] { return acknowledgedThisRound_ >= kSignInsBeforeKill; });
        }
        // Killed in the middle of whatever the desks are doing.
        killed_ = true;
        server.signal(SIGKILL);
        for (auto& desk : desks) desk.join();
        EXPECT_EQ(server.wait(), -1);
        ASSERT_TRUE(enough) << "the desks did not get " << kSignInsBeforeKill << " sign-ins through";
    }

    ServerProcess server(arguments());
    const auto ports = server.waitUntilListening();
    ASSERT_TRUE(ports) << server.output();
    WireClient admin("127.0.0.1", ports->task);
    admin.signOn("zq001", kPassword, QUORVEL_DEFAULT_TRANSFER_KEY);
    const auto rows = admin.read("select CardId,MeetingId,number from SignLog");
    ASSERT_EQ(rows.error().code(), 0) << rows.error().text();
    std::multiset<SignIn> stored;
    for (const auto& row : rows.dataset().rows())
        stored.insert({WireClient::text(row.values(0)), row.values(1).integer(), row.values(2).integer()});
    for (const auto& signIn : acknowledged_)
        EXPECT_TRUE(stored.count(signIn))
            << signIn.card << " number " << signIn.serial << " was acknowledged but is lost";
    // At most the sign-in each desk had under way at a kill went through unacknowledged.
    EXPECT_GE(stored.size(), acknowledged_.size());
    EXPECT_LE(stored.size(), acknowledged_.size() + kDesks * kRounds);

    std::map<std::string, int64_t> rowsOf;
    for (const auto& signIn : stored) ++rowsOf[signIn.card];
    const auto counts = admin.read("select CardId,Num from Employee");
    ASSERT_EQ(counts.error().code(), 0) << counts.error().text();
    ASSERT_EQ(counts.dataset().rows_size(), kDesks * kMembersPerDesk);
    for (const auto& row : counts.dataset().rows()) {
        const std::string member = WireClient::text(row.values(0));
        EXPECT_EQ(row.values(1).integer(), rowsOf[member]) << member;
    }
    server.interrupt();
    EXPECT_EQ(server.wait(), 0) << server.output();

    ServerProcess check({"--check", "--data-dir", (scratch_ / "data").string()});
    EXPECT_EQ(check.wait(), 0) << check.output();
}

}  // namespace
}  // namespace quorvel::testing
