// Terminals signing members in through POST /api/checkin on the real server: the desk's
// rules and messages, tokens bound to a branch and refused once revoked, a rate limit,
// an audit row per call, and serial numbers shared with the desk's sign-ins.
#include "DeskConnection.h"
#include "DeskFixture.h"
#include "RawHttp.h"
#include "TestCertificate.h"

#include "data/DbAccessor.h"
#include "data/TerminalAdmin.h"
#include "desk/SignInWriter.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include <latch>
#include <thread>

namespace {

using nlohmann::json;
using quorvel::testing::HttpReply;

// Calls the check-in endpoint over a real socket and checks each answer against what the database
// then holds. The fixture starts the server with the endpoint switched on and seeds one usable and
// one locked member. A test first gets a token from addTerminal(), sends it with post(), and reads
// SignLog, Employee and qv_checkin to see what the call left behind. The last test stands outside
// the fixture because it starts a server of its own with a certificate and key.
class CheckinApi : public DeskTest {
protected:
    // The option is handed to the base while the fixture is being constructed, so it is in place
    // before SetUp() calls startDesk().
    CheckinApi() : DeskTest([](quorvel::server::ServerOptions& o) { o.checkinApi = true; }) {}

    void SetUp() override {
        ASSERT_TRUE(startDesk());
        // The connection belongs to the main window, so it is taken only after startDesk() has
        // succeeded.
        terminals.UserConn = mainWindow.userconn;
        // Level 2 earns 5 points a sign-in. C001 below starts with Num 2 and Point 10, so one
        // sign-in must leave 3 and 15.
        sql("insert into CardLevel(Id,LevelName,GetPoint,Remark) values(2,'金卡',5,'')");
        sql("insert into Employee(CardId,Name,Mobile,DepId,LevelID,ShopNo,Num,Point) "
            "values('C001','张三','13900000001',1,2,'01',2,10)");
        sql("insert into Employee(CardId,Name,DepId,LevelID,ShopNo,IsLock) values('C002','李四',1,2,'01',1)");
    }

    QString addTerminal(const QString& branch) {
        qint64 id = 0;
        QString token;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(terminals.AddTerminal(branch, QStringLiteral("闸机"), id, token));
        EXPECT_GT(id, 0);
        return token;
    }

    HttpReply post(const QString& token, const std::string& body) const {
        // A null token leaves the whole Authorization header out. An empty but non-null string
        // would still send "Bearer " with nothing after it.
        const std::string authorization =
            token.isNull() ? std::string() : "Authorization: Bearer " + token.toStdString() + "\r\n";
        return quorvel::testing::converse(server.webPort(), "POST /api/checkin HTTP/1.0\r\n" + authorization +
                                                                "Content-Type: application/json\r\nContent-Length: " +
                                                                std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    static json bodyOf(const HttpReply& reply) {
        // With exceptions turned off, a malformed body parses to a discarded value. That is no
        // object, so the check below fails and prints the body.
        const json parsed = json::parse(reply.body, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << reply.body;
        return parsed;
    }

    static std::string checkin(const std::string& card, const std::string& branch = "01") {
        return json{{"card", card}, {"branch", branch}}.dump();
    }

    TTerminalAdmin terminals;
};

TEST_F(CheckinApi, SignsInOnceADayWithTheDesksRulesAndMessages) {
    const QString token = addTerminal("01");
    // The mobile number finds the member, as at the desk.
    HttpReply reply = post(token, checkin("13900000001"));
    ASSERT_EQ(reply.status, 200) << reply.body;
    json body = bodyOf(reply);
    EXPECT_EQ(body["outcome"], "signed_in");
    EXPECT_EQ(body["message"], "签到成功！");
    EXPECT_EQ(body["card"], "C001");
    EXPECT_EQ(body["name"], "张三");
    EXPECT_EQ(body["serial"], 1);
    EXPECT_EQ(body["points"], 15);
    // The call sent a mobile number, yet the sign-in is stored under the member's card C001. The
    // audit row keeps what was sent, 13900000001.
    EXPECT_EQ(read("select CardId,number,MeetingId,shopno from SignLog"), QStringList{"C001|1|0|01"});
    EXPECT_EQ(read("select Num,Point from Employee where CardId='C001'"), QStringList{"3|15"});

    struct Refusal {
        std::string card, outcome, message;
    };
    // C001 is refused because it signed in above, C002 because SetUp() seeded it with IsLock 1.
    // All three come back with status 200: a refusal by the desk's rules is an answer, not an HTTP
    // error. Their order is also the order of the audit rows read below.
    for (const Refusal& r : {Refusal{"C001", "signed_in_today", "已经签到，不要重复签到！"},
                             Refusal{"C002", "card_frozen", "此会员卡已冻结，请解冻！"},
                             Refusal{"C999", "no_member", "没有该会员信息，请核对会员卡！"}}) {
        reply = post(token, checkin(r.card));
        ASSERT_EQ(reply.status, 200) << r.card << ": " << reply.body;
        body = bodyOf(reply);
        EXPECT_EQ(body["outcome"], r.outcome) << r.card;
        EXPECT_EQ(body["message"], r.message) << r.card;
    }
    EXPECT_EQ(read("select count(*) from SignLog"), QStringList{"1"});
    // Every call is written down, with who called from where.
    EXPECT_EQ(read("select Card,Branch,Outcome,Address from qv_checkin order by Id"),
              (QStringList{"13900000001|01|signed_in|127.0.0.1", "C001|01|signed_in_today|127.0.0.1",
                           "C002|01|card_frozen|127.0.0.1", "C999|01|no_member|127.0.0.1"}));
}

TEST_F(CheckinApi, RefusesBadRevokedAndOtherBranchTokensAndKeepsNoTokenInTheClear) {
    const QString token = addTerminal("01");
    const QString otherBranch = addTerminal("02");
    const QString revoked = addTerminal("01");
    QList<TCheckinTerminal> all;
    ASSERT_TRUE(terminals.ListTerminals(all));
    ASSERT_EQ(all.size(), 3);
    // Relies on the list coming back in the order of adding, so that the third entry is the token
    // held in `revoked`. Another order would revoke a token that the cases below expect to work.
    ASSERT_TRUE(terminals.RevokeTerminal(all[2].id));
    EXPECT_FALSE(terminals.RevokeTerminal(999));
    // Looks for the tokens themselves in the TokenHash column. No match means that what is stored
    // differs from what the terminal was given.
    EXPECT_EQ(read("select count(*) from qv_terminal where TokenHash in ('" + token.toStdString() + "','" +
                   otherBranch.toStdString() + "','" + revoked.toStdString() + "')"),
              QStringList{"0"});

    struct Case {
        const char* name;
        QString token;
        std::string body;
        int status;
    };
    // 401 means that the token names no active terminal, 403 that it names one of another branch:
    // the token is for 02 while the body says 01. The 400 cases carry a good token, so only the
    // body can be at fault.
    const Case cases[] = {
        {"no token", QString(), checkin("C001"), 401},
        {"a made-up token", QStringLiteral("0123456789abcdef"), checkin("C001"), 401},
        {"a revoked token", revoked, checkin("C001"), 401},
        {"another branch's token", otherBranch, checkin("C001"), 403},
        {"a body that is no JSON", token, "card=C001", 400},
        {"no card", token, json{{"branch", "01"}}.dump(), 400},
    };
    for (const Case& c : cases) {
        const HttpReply reply = post(c.token, c.body);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        EXPECT_TRUE(bodyOf(reply).contains("error")) << c.name;
    }
    EXPECT_EQ(read("select count(*) from SignLog"), QStringList{"0"});
    // Read before the loops below, whose calls would add rows of their own. The six outcomes
    // follow the order of the cases.
    EXPECT_EQ(read("select Outcome from qv_checkin order by Id"),
              (QStringList{"bad_token", "bad_token", "bad_token", "other_branch", "bad_request", "bad_request"}));

    // Guessing at tokens soon meets the rate limit, and so does a terminal calling in a loop.
    int status = 0;
    // Each guess is a different token, so a count kept per token would never reach a limit. The
    // loop stops at the first 429 and fixes no exact limit, only that 30 calls are enough to meet
    // it.
    for (int i = 0; i < 30 && status != 429; ++i)
        status = post(QStringLiteral("guess%1").arg(i), checkin("C001")).status;
    EXPECT_EQ(status, 429);
    // Without the reset the 429 from the guesses would end the next loop before its first call.
    status = 0;
    for (int i = 0; i < 30 && status != 429; ++i) status = post(token, checkin("C999")).status;
    EXPECT_EQ(status, 429);
}

TEST_F(CheckinApi, EightTerminalsAndTheDeskShareTheMeetingsSerialNumbers) {
    // At 10:00 the morning has ended: terminals sign in to the afternoon, where the desk is.
    sql("delete from Meeting");
    sql("insert into Meeting(Title,BeginTime,EndTime) values('上午','1900-01-01 08:00','1900-01-01 09:30')");
    sql("insert into Meeting(Title,BeginTime,EndTime) values('下午','1900-01-01 09:30','1900-01-01 18:00')");
    // Nine callers with six members each need 54 cards, M0 to M53. Terminal t takes the six from t
    // * 6, so terminal 3 has M18 to M23, and the desk takes M48 to M53. No card is used twice, so
    // any answer but a sign-in is a failure.
    constexpr int kTerminals = 8, kEach = 6;
    std::vector<std::string> members;
    for (int i = 0; i < (kTerminals + 1) * kEach; ++i)
        members.push_back("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('M" + std::to_string(i) +
                          "','会员',1,1,'01')");
    ASSERT_EQ(admin.batch(members).error().code(), 0);
    std::vector<QString> tokens;
    // The tokens are all made before the threads start, because addTerminal() works through the
    // main window's one connection.
    for (int t = 0; t < kTerminals; ++t) tokens.push_back(addTerminal("01"));

    TUserConnection deskConnection;
    ASSERT_TRUE(ConnectDesk(deskConnection, server));
    // Counts the eight terminals and the desk. All nine wait until the last has arrived, so their
    // sign-ins overlap; with one thread fewer the others would wait forever.
    std::latch start(kTerminals + 1);
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kTerminals; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined before the test ends.
        callers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kEach; ++i) {
                const HttpReply reply = post(tokens[size_t(t)], checkin("M" + std::to_string(t * kEach + i)));
                if (reply.status != 200 || bodyOf(reply)["outcome"] != "signed_in") ++failures;
            }
        });
    }
    // The desk signs in through AttemptSignIn() on a connection of its own, not over HTTP, so both
    // ways of signing in compete for the same numbers.
    callers.emplace_back([&] {
        TDBAccessor dba;
        dba.UserConn = &deskConnection;
        start.arrive_and_wait();
        for (int i = 0; i < kEach; ++i) {
            const QString card = QString("M%1").arg(kTerminals * kEach + i);
            if (AttemptSignIn(dba, {card, "01", 1, 2, 30, 1000}).status != SignInStatus::SignedIn) ++failures;
        }
    });
    // Joining comes before the counts are read, so that every sign-in is finished. Destroying a
    // thread that was not joined would end the whole program.
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(failures.load(), 0);
    const int total = (kTerminals + 1) * kEach;
    // For 54 sign-ins this must read 54|54|1|54: as many different numbers as rows, running from 1
    // to 54, so none is doubled or skipped. A sign-in put into the morning would be missing from
    // the count.
    EXPECT_EQ(read("select count(*),count(distinct number),min(number),max(number) from SignLog where MeetingId=1"),
              QStringList{QString("%1|%1|1|%1").arg(total)});
}

TEST(CheckinApiOverTls, TheWebPortSpeaksOnlyHttpsWithTheServersCertificate) {
    QTemporaryDir dir;
    ASSERT_TRUE(MakeTestCertificate(dir.path())) << "openssl could not make a certificate";
    const QString certificate = dir.path() + "/cert.pem";
    quorvel::testing::TestServer server([&](quorvel::server::ServerOptions& o) {
        o.checkinApi = true;
        o.tlsCertificate = certificate.toStdString();
        o.tlsKey = (dir.path() + "/key.pem").toStdString();
    });
    TUserConnection desk;
    desk.Security = {true, certificate};
    ASSERT_TRUE(ConnectDesk(desk, server)) << desk.lastMessage().toStdString();
    TDBAccessor dba;
    dba.UserConn = &desk;
    ASSERT_TRUE(
        dba.ExecuteCommand("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('C001','张三',1,1,'01')"));
    TTerminalAdmin terminals;
    terminals.UserConn = &desk;
    qint64 id = 0;
    QString token;
    ASSERT_TRUE(terminals.AddTerminal("01", QStringLiteral("闸机"), id, token));

    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString("https://127.0.0.1:%1/api/checkin").arg(server.webPort())));
    // The certificate was made for this test and is in no system store. Unless it is added here,
    // the handshake fails and the request ends in an error.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificates(certificate);
    request.setSslConfiguration(trusting);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const std::string body = json{{"card", "C001"}, {"branch", "01"}}.dump();
    QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // post() returns at once and the reply arrives through the event loop, so the test runs one
    // until finished() is emitted.
    loop.exec();
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(json::parse(reply->readAll().toStdString(), nullptr, false)["outcome"], "signed_in");
    reply->deleteLater();

    // Plain HTTP gets no answer: a token never crosses the network in the clear.
    const HttpReply plain = quorvel::testing::converse(
        server.webPort(), "POST /api/checkin HTTP/1.0\r\nAuthorization: Bearer " + token.toStdString() +
                              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(plain.status, 0);
    QVariant rows;
    ASSERT_TRUE(dba.ReadSimpleResult("select count(*) from SignLog", rows));
    EXPECT_EQ(rows.toInt(), 1);
}

}  // namespace
