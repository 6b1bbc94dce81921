// libwinsms, loaded by name, against quorvel-server's reference gateway: what is
// accepted is charged and spooled, what is refused leaves both alone, and no batch
// ever reaches a gateway twice.
#include "TestServer.h"
#include "ReferenceSmsGateway.h"
#include "WinsmsLibrary.h"
#include "core/SmsAccounts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace quorvel::testing {
namespace {

constexpr const char* kAccount = "shop-01";
constexpr const char* kPassword = "gw pass 'one'";

// n distinct mobile numbers from first on.
std::vector<std::string> mobiles(int n, long long first = 13800000000) {
    std::vector<std::string> numbers;
    for (int i = 0; i < n; ++i) numbers.push_back(std::to_string(first + i));
    return numbers;
}

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::string joined(const std::vector<std::string>& numbers) {
    std::string text;
    for (const auto& number : numbers) text += (text.empty() ? "" : ",") + number;
    return text;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GatewayTest : public ::testing::Test {
protected:
    GatewayTest()
        : server([this](server::ServerOptions& options) {
              options.smsGateway = true;
              options.signOnClock = [this] { return now; };
          }) {
        server::SmsAccounts(server.dataDir()).set(kAccount, kPassword, 1000, 1);  // 10.00 yuan
        useSmsGateway(server.scratchDir() / "winsms.ini",
                                  "http://127.0.0.1:" + std::to_string(server.webPort()) + "/sms/");
    }

    std::vector<SpooledBatch> spool() const { return spooledBatches(server.dataDir()); }

    // Everything the gateway keeps, to show a secret is nowhere in it.
    std::string everythingKept() const {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(server.dataDir()))
            if (entry.is_regular_file() && entry.path().extension() != ".db") all += readFile(entry.path());
        return all;
    }

    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    TestServer server;
    WinsmsLibrary library;
};

TEST_F(GatewayTest, AnAcceptedBatchIsChargedAndSpooledAsSent) {
    const std::string message = "尊敬的张三您好，it's 周年庆";
    EXPECT_PRED2(startsWith,
                 library.sendsms(kAccount, kPassword, "13800000000, 13900000001,15000000002", message, "2026-12-20 09:30"),
                 "000/Send:3/Consumption:0.30/Balance:9.70/Batch:");
    EXPECT_EQ(library.remoney(kAccount, kPassword), "9.70");
    EXPECT_PRED2(startsWith, library.sendsms(kAccount, kPassword, "18600000000", message),
                 "000/Send:1/Consumption:0.10/Balance:9.60/Batch:");
    EXPECT_EQ(library.remoney(kAccount, kPassword), "9.60");

    const auto batches = spool();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].numbers, (std::vector<std::string>{"13800000000", "13900000001", "15000000002"}));
    EXPECT_NE(batches[0].text.find("account: shop-01\n"), std::string::npos) << batches[0].text;
    EXPECT_NE(batches[0].text.find("send time: 2026-12-20 09:30\n"), std::string::npos) << batches[0].text;
    EXPECT_NE(batches[0].text.find("\nmessage:\n" + message + "\n"), std::string::npos) << batches[0].text;
    EXPECT_EQ(batches[1].numbers, (std::vector<std::string>{"18600000000"}));
    EXPECT_NE(batches[1].text.find("send time: at once\n"), std::string::npos) << batches[1].text;
    EXPECT_EQ(everythingKept().find(kPassword), std::string::npos);
}

TEST_F(GatewayTest, ARefusedRequestChargesAndSpoolsNothing) {
    struct Case {
        std::string what, account, password, mobiles, message, sendTime, reply;
    };
    const Case cases[] = {
        {"a wrong password", kAccount, "gw pass 'two'", "13800000000", "hi", "", "101/账号或密码错误"},
        {"no password", kAccount, "", "13800000000", "hi", "", "101/账号或密码错误"},
        {"an unknown account", "shop-02", kPassword, "13800000000", "hi", "", "101/账号或密码错误"},
        {"a number with letters", kAccount, kPassword, "13800000000,1380000000x", "hi", "", "103/请求无效：号码 1380000000x"},
        {"no numbers", kAccount, kPassword, " , ", "hi", "", "103/请求无效：没有手机号码"},
        {"an empty message", kAccount, kPassword, "13800000000", "", "", "103/请求无效：短信内容为空"},
        {"a send time in another form", kAccount, kPassword, "13800000000", "hi", "20.12.2026", "103/请求无效：发送时间"},
        {"more than the gateway takes at once", kAccount, kPassword, joined(mobiles(1001)), "hi", "", "103/请求无效：一次最多"},
        {"a body past the gateway's cap", kAccount, kPassword, "13800000000", std::string(70000, 'x'), "",
         "906/请求过大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = library.sendsms(c.account, c.password, c.mobiles, c.message, c.sendTime);
        EXPECT_PRED2(startsWith, reply, c.reply);
        now += std::chrono::hours(1);  // wrong passwords in a row would be slowed down
    }
    EXPECT_EQ(library.remoney("shop-01", "wrong"), "-101/账号或密码错误");
    EXPECT_TRUE(spool().empty());
    EXPECT_EQ(library.remoney(kAccount, kPassword), "10.00");
}

TEST_F(GatewayTest, ABalanceThatRunsOutStopsTheBatchesFromThereOn) {
    server::SmsAccounts(server.dataDir()).set(kAccount, "", 250, 1);  // 25 messages
    const auto numbers = mobiles(40);
    std::vector<std::string> replies;
    for (int batch = 0; batch < 4; ++batch)
        replies.push_back(library.sendsms(
            kAccount, kPassword, joined({numbers.begin() + batch * 10, numbers.begin() + batch * 10 + 10}), "hi"));

    EXPECT_PRED2(startsWith, replies[0], "000/Send:10/Consumption:1.00/Balance:1.50/");
    EXPECT_PRED2(startsWith, replies[1], "000/Send:10/Consumption:1.00/Balance:0.50/");
    EXPECT_EQ(replies[2], "102/余额不足：需 1.00 元，余 0.50 元");
    EXPECT_EQ(replies[3], replies[2]);
    const auto batches = spool();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].numbers, std::vector<std::string>(numbers.begin(), numbers.begin() + 10));
    EXPECT_EQ(batches[1].numbers, std::vector<std::string>(numbers.begin() + 10, numbers.begin() + 20));
    EXPECT_EQ(library.remoney(kAccount, kPassword), "0.50");

    // What is left still goes out, and an administrator's top-up counts at once.
    EXPECT_PRED2(startsWith, library.sendsms(kAccount, kPassword, joined(mobiles(5, 13900000000)), "hi"),
                 "000/Send:5/Consumption:0.50/Balance:0.00/");
    server::SmsAccounts(server.dataDir()).set(kAccount, "", 12345, 1);
    EXPECT_EQ(library.remoney(kAccount, kPassword), "123.45");
}

TEST_F(GatewayTest, ConcurrentSendsKeepTheBalanceExact) {
    constexpr int kThreads = 4, kBatches = 6, kNumbers = 3;
    std::vector<std::vector<std::string>> replies(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int b = 0; b < kBatches; ++b)
                replies[t].push_back(library.sendsms(
                    kAccount, kPassword, joined(mobiles(kNumbers, 13000000000 + (t * kBatches + b) * 100)), "hi"));
        });
    for (auto& thread : threads) thread.join();

    // Each thread read its own reply, never another thread's.
    for (const auto& ofThread : replies)
        for (const auto& reply : ofThread) EXPECT_PRED2(startsWith, reply, "000/Send:3/Consumption:0.30/");
    EXPECT_EQ(library.remoney(kAccount, kPassword), "2.80");  // 10.00 - 72 x 0.10
    std::vector<std::string> spooled;
    for (const auto& batch : spool()) spooled.insert(spooled.end(), batch.numbers.begin(), batch.numbers.end());
    EXPECT_EQ(spooled.size(), size_t(kThreads * kBatches * kNumbers));
}

TEST_F(GatewayTest, WrongPasswordsInARowAreSlowedDownAsAtSignOn) {
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(library.sendsms(kAccount, "guess", "13800000000", "hi"), "101/账号或密码错误");
    // Even the right password waits now; nothing goes out meanwhile.
    EXPECT_EQ(library.sendsms(kAccount, kPassword, "13800000000", "hi"), "104/密码错误次数过多，请 1 秒后再试");
    EXPECT_EQ(library.remoney(kAccount, kPassword), "-104/密码错误次数过多，请 1 秒后再试");
    EXPECT_TRUE(spool().empty());
    now += std::chrono::seconds(1);
    EXPECT_PRED2(startsWith, library.sendsms(kAccount, kPassword, "13800000000", "hi"), "000/Send:1/");
}

// One POST of body to the web port, as any client could send it; the reply's status line and body.
std::pair<std::string, std::string> postRaw(int port, const std::string& path, const std::string& body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string request = "POST " + path + " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    const size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos) return {reply, ""};
    return {reply.substr(0, reply.find("\r\n")), reply.substr(end + 4)};
}

TEST_F(GatewayTest, HostileBodiesAreRefusedAndTheGatewayLivesOn) {
    const std::string signedIn = std::string("{\"account\":\"") + kAccount + "\",\"password\":\"gw pass 'one'\",";
    struct Case {
        std::string what, path, body, status, reply;
    };
    const Case cases[] = {
        {"no JSON", "/sms/send", "account=shop-01", "HTTP/1.0 400 Bad Request", "\"code\":\"103\""},
        {"a list, not an object", "/sms/send", "[1,2]", "HTTP/1.0 200 OK", "\"code\":\"103\""},
        {"a message that is not UTF-8", "/sms/send",
         signedIn + "\"mobiles\":[\"13800000000\"],\"message\":\"\xff\xfe\"}", "HTTP/1.0 400 Bad Request",
         "\"code\":\"103\""},
        {"numbers nested 20,000 deep", "/sms/send",
         signedIn + "\"mobiles\":" + std::string(20000, '[') + std::string(20000, ']') + ",\"message\":\"x\"}",
         "HTTP/1.0 200 OK", "\"code\":\"103\",\"message\":\"请求无效：号码应为文本\""},
        {"a number of 60,000 digits", "/sms/send",
         signedIn + "\"mobiles\":[\"" + std::string(60000, '1') + "\"],\"message\":\"x\"}", "HTTP/1.0 200 OK",
         "\"code\":\"103\""},
        {"a password that is a number", "/sms/balance", "{\"account\":\"shop-01\",\"password\":1}", "HTTP/1.0 200 OK",
         "\"code\":\"103\""},
        {"a path the gateway does not serve", "/sms/other", signedIn + "\"x\":1}", "HTTP/1.0 404 Not Found", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [status, body] = postRaw(server.webPort(), c.path, c.body);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(body.find(c.reply), std::string::npos) << body;
    }
    EXPECT_TRUE(spool().empty());
    EXPECT_PRED2(startsWith, library.sendsms(kAccount, kPassword, "13800000000", "hi"), "000/Send:1/");
}

// A port nothing listens on: bound to find a free one, then let go.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST(GatewayFailureTest, AGatewayOutOfReachOrUnconfiguredIsRefusedClearly) {
    WinsmsLibrary library;
    const auto dir = std::filesystem::temp_directory_path();
    useSmsGateway(dir / "winsms-unreachable.ini", "http://127.0.0.1:" + std::to_string(closedPort()) + "/sms/");
    EXPECT_PRED2(startsWith, library.sendsms("a", "b", "13800000000", "hi"), "901/无法连接短信网关：");
    EXPECT_PRED2(startsWith, library.remoney("a", "b"), "-901/无法连接短信网关：");

    ::setenv("WINSMS_CONFIG", (dir / "no-such-winsms.ini").c_str(), 1);
    EXPECT_PRED2(startsWith, library.sendsms("a", "b", "13800000000", "hi"), "904/找不到短信网关的配置文件");
    std::ofstream(dir / "winsms-ftp.ini") << "[gateway]\nurl=ftp://127.0.0.1/\n";
    ::setenv("WINSMS_CONFIG", (dir / "winsms-ftp.ini").c_str(), 1);
    EXPECT_PRED2(startsWith, library.sendsms("a", "b", "13800000000", "hi"), "904/");
    std::filesystem::remove(dir / "winsms-unreachable.ini");
    std::filesystem::remove(dir / "winsms-ftp.ini");
}

// A gateway that takes a request and then answers nothing useful: it must see the
// request once, however the library fares with the answer.
class OneShotGateway {
public:
    // reply: what to write back before closing (nothing: close at once); hold: keep the
    // connection open unanswered until the client gives up.
    OneShotGateway(std::string reply, bool hold) : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        worker_ = std::thread([this, reply = std::move(reply), hold] {
            const int connection = ::accept(listener_, nullptr, nullptr);
            std::string request;
            char buffer[4096];
            ssize_t n;
            // Read the whole request: the headers and the body their Content-Length announces.
            while ((n = ::recv(connection, buffer, sizeof buffer, 0)) > 0) {
                request.append(buffer, static_cast<size_t>(n));
                const size_t end = request.find("\r\n\r\n");
                const size_t length = request.find("Content-Length: ");
                if (end != std::string::npos && length != std::string::npos &&
                    request.size() >= end + 4 + std::stoul(request.substr(length + 16)))
                    break;
            }
            request_ = request;
            if (!reply.empty()) ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            if (hold)
                while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
                }
            ::close(connection);
        });
    }
    ~OneShotGateway() {
        if (worker_.joinable()) worker_.join();
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/sms/"; }
    // After the client is done: the one request it sent, and whether another connection waits.
    const std::string& request() {
        worker_.join();
        return request_;
    }
    bool anotherConnectionWaits() const {
        const int flags = ::fcntl(listener_, F_GETFL);
        ::fcntl(listener_, F_SETFL, flags | O_NONBLOCK);
        const int second = ::accept(listener_, nullptr, nullptr);
        if (second >= 0) ::close(second);
        return second >= 0;
    }

private:
    int listener_;
    int port_ = 0;
    std::thread worker_;
    std::string request_;
};

TEST(GatewayFailureTest, ARequestTheGatewayReceivedIsNeverSentAgain) {
    struct Case {
        std::string what, reply;
        bool hold;
        std::string expected;
    };
    const Case cases[] = {
        {"the connection closed without an answer", "", false, "903/与短信网关的通信中断"},
        {"no answer within the time-out", "", true, "902/短信网关在 1 秒内没有应答"},
        {"an answer that is no JSON", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK", false, "903/短信网关的应答无法识别（HTTP 200）"},
        {"an error page", "HTTP/1.0 502 Bad Gateway\r\nContent-Length: 3\r\n\r\nbad", false, "903/短信网关的应答无法识别（HTTP 502）"},
        {"an acceptance without the count", "HTTP/1.0 200 OK\r\n\r\n{\"code\":\"000\"}", false, "903/短信网关的应答缺少 sent"},
    };
    const auto ini = std::filesystem::temp_directory_path() / "winsms-one-shot.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WinsmsLibrary library;
        OneShotGateway gateway(c.reply, c.hold);
        useSmsGateway(ini, gateway.url(), 1);
        const std::string reply = library.sendsms("a", "secret-pw", "13800000000", "hi");
        EXPECT_PRED2(startsWith, reply, c.expected);
        EXPECT_EQ(reply.find("secret-pw"), std::string::npos);
        const std::string& request = gateway.request();
        EXPECT_EQ(request.rfind("POST /sms/send ", 0), 0u) << request;
        EXPECT_NE(request.find("\"mobiles\":[\"13800000000\"]"), std::string::npos) << request;
        EXPECT_FALSE(gateway.anotherConnectionWaits());
    }
    std::filesystem::remove(ini);
}

}  // namespace
}  // namespace quorvel::testing
