// The web port: the update folder at /update/, and requests no client can take
// the port (or the server with it) down with.
#include "RawHttp.h"
#include "ServerFixture.h"
#include "core/WebPort.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <tuple>

namespace quorvel::testing {
namespace {

HttpReply fetch(int port, const std::string& target, const std::string& method = "GET") {
    return converse(port, method + " " + target + " HTTP/1.0\r\n\r\n");
}

class WebPortTest : public ServerTest {
protected:
    WebPortTest() { std::ofstream(updateDir() / "Update.ini") << kUpdateIni; }

    std::filesystem::path updateDir() const { return server.dataDir() / "update"; }

    // The update check's download still works and so does the task port.
    void expectServerServesOn() {
        // The server frees the address's share of a closed connection in its own time, so
        // right after a test's connections close, a new one may still be turned away unanswered.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        HttpReply reply = fetch(server.webPort(), "/update/Update.ini");
        while (reply.status == 0 && std::chrono::steady_clock::now() < deadline)
            reply = fetch(server.webPort(), "/update/Update.ini");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, kUpdateIni);
        EXPECT_EQ(client.scalar("select count(*) from Operator"), "1");
    }

    static constexpr const char* kUpdateIni = "[Quorvel]\r\nVersion=1.0.0.2\r\nDownload=http://127.0.0.1/q.zip\r\n";
};

TEST_F(WebPortTest, GetAndHeadAnswerTheUpdateFilesAsBefore) {
    std::string package;
    for (int i = 0; i < 300000; ++i) package += static_cast<char>(i * 7 % 256);  // NUL bytes included
    std::ofstream(updateDir() / "q.zip", std::ios::binary) << package;
    struct Case {
        std::string method, target, content;
    };
    const Case cases[] = {
        {"GET", "/update/Update.ini", kUpdateIni},  {"GET", "/update/Update.ini?now=1", kUpdateIni},
        {"HEAD", "/update/Update.ini", kUpdateIni}, {"GET", "/update/q.zip", package},
        {"HEAD", "/update/q.zip", package},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        const HttpReply reply = fetch(server.webPort(), c.target, c.method);
        EXPECT_EQ(reply.statusLine, "HTTP/1.0 200 OK");
        EXPECT_EQ(reply.header("content-length"), std::to_string(c.content.size()));
        EXPECT_EQ(reply.header("content-type"), "application/octet-stream");
        EXPECT_EQ(reply.header("connection"), "close");
        EXPECT_TRUE(reply.body == (c.method == "HEAD" ? std::string() : c.content)) << reply.body.size() << " bytes";
    }
}

TEST_F(WebPortTest, AnswersNothingButFilesOfTheUpdateFolder) {
    std::filesystem::create_directory(updateDir() / "sub");
    std::ofstream(updateDir() / "sub" / "inner.ini") << "inner";
    ASSERT_EQ(::mkfifo((updateDir() / "pipe").c_str(), 0600), 0);  // opening it for reading would wait for a writer
    struct Case {
        std::string method, target;
        int status;
    };
    const Case cases[] = {
        {"GET", "/update/../quorvel.db", 404},
        {"GET", "/update/%2e%2e/quorvel.db", 404},
        {"GET", "/update/..%2fquorvel.db", 404},
        {"GET", "/update/%2E%2E%2Fquorvel.db", 404},
        {"GET", "/update/sub/inner.ini", 404},
        {"GET", "/update/sub%2finner.ini", 404},
        {"GET", "/update/sub", 404},
        {"GET", "/update/pipe", 404},
        {"GET", "/update/.", 404},
        {"GET", "/update/", 404},
        {"GET", "/update", 404},
        {"GET", "/quorvel.db", 404},
        {"GET", "/", 404},
        {"GET", "/update/none", 404},
        {"POST", "/update/Update.ini", 405},
        {"PUT", "/update/Update.ini", 405},
        {"DELETE", "/update/Update.ini", 405},
        {"OPTIONS", "/update/Update.ini", 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        const HttpReply reply = fetch(server.webPort(), c.target, c.method);
        EXPECT_EQ(reply.status, c.status) << reply.statusLine;
        EXPECT_EQ(reply.header("content-length"), "0");
        EXPECT_TRUE(reply.body.empty());
    }
    expectServerServesOn();
}

// Names too long for a file once threw in the web port's thread, which ended the whole server.
TEST_F(WebPortTest, HostileRequestsAreAnsweredAndTheServerLivesOn) {
    struct Case {
        std::string what, request;
        int status;
    };
    const Case cases[] = {
        {"a name of 256 bytes", "GET /update/" + std::string(256, 'a') + " HTTP/1.0\r\n\r\n", 404},
        {"a name of 4,000 bytes", "GET /update/" + std::string(4000, 'a') + " HTTP/1.0\r\n\r\n", 404},
        {"a request line of 16 KB", "GET /update/" + std::string(16384, 'b') + " HTTP/1.0\r\n\r\n", 414},
        {"a request line past 16 KB without its end", "GET /update/" + std::string(20000, 'c'), 414},
        {"headers of 40 KB", "GET /update/Update.ini HTTP/1.0\r\nX-Big: " + std::string(40000, 'd') + "\r\n\r\n", 431},
        {"an encoded NUL", "GET /update/Update.ini%00.txt HTTP/1.0\r\n\r\n", 400},
        {"a NUL alone", "GET /update/%00 HTTP/1.0\r\n\r\n", 400},
        {"a broken escape", "GET /update/Update%zzini HTTP/1.0\r\n\r\n", 400},
        {"an escape cut short", "GET /update/Update.ini%4 HTTP/1.0\r\n\r\n", 400},
        {"a body of a gigabyte announced, never sent",
         "GET /update/Update.ini HTTP/1.0\r\nContent-Length: 1000000000\r\n\r\nsome", 200},
        {"a post of a gigabyte announced, never sent",
         "POST /update/Update.ini HTTP/1.0\r\nContent-Length: 1000000000\r\n\r\nsome", 405},
        {"an encoded traversal", "GET /update/%2e%2e%2f%2e%2e%2fetc%2fpasswd HTTP/1.0\r\n\r\n", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpReply reply = converse(server.webPort(), c.request);
        EXPECT_EQ(reply.status, c.status) << reply.statusLine;
        // The file when it is asked for, never a part of it otherwise.
        EXPECT_TRUE(c.status == 200 ? reply.body == kUpdateIni : reply.body.find("Version=") == std::string::npos)
            << reply.body;
    }
    // libmicrohttpd reads a target up to a raw NUL byte: nothing after one is ever looked at.
    for (const auto& [target, status, body] :
         {std::tuple("/update/Update.ini", 200, std::string(kUpdateIni)), std::tuple("/update/", 404, std::string())}) {
        const std::string request = "GET " + std::string(target) + '\0' + "/../../quorvel.db HTTP/1.0\r\n\r\n";
        const HttpReply reply = converse(server.webPort(), request);
        EXPECT_EQ(reply.status, status) << target;
        EXPECT_EQ(reply.body, body) << target;
    }
    expectServerServesOn();
}

TEST_F(WebPortTest, SilentAndSlowClientsHoldUpNoDownload) {
    RawConnection silent(server.webPort());
    RawConnection slow(server.webPort());
    slow.send("GET /update/Upd");

    // The download is answered while both are still waited for, neither answered nor dropped.
    const HttpReply download = fetch(server.webPort(), "/update/Update.ini");
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, kUpdateIni);
    EXPECT_FALSE(silent.heardFrom());
    EXPECT_FALSE(slow.heardFrom());

    slow.send("ate.ini HTTP/1.0\r\n\r\n");
    const HttpReply late = parse(slow.readToEnd());
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(late.body, kUpdateIni);
}

TEST_F(WebPortTest, IdleConnectionsAreClosedAndOneAddressTakesNoMoreThanItsShare) {
    const server::WebLimits limits;
    // One more than an address may hold, all silent. The server's threads accept them in
    // no fixed order, so whichever it takes last is the one it refuses.
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (unsigned i = 0; i <= limits.connectionsPerAddress; ++i)
        connections.push_back(std::make_unique<RawConnection>(server.webPort()));

    // The refusal comes at once, long before any idle time-out.
    std::vector<pollfd> waiting;
    for (const auto& connection : connections) waiting.push_back({connection->fd(), POLLIN, 0});
    const auto halfIdle = std::chrono::duration_cast<std::chrono::milliseconds>(limits.idleTimeout) / 2;
    ASSERT_GT(::poll(waiting.data(), waiting.size(), int(halfIdle.count())), 0) << "no connection refused";
    std::vector<size_t> refused;
    for (size_t i = 0; i < waiting.size(); ++i)
        if (waiting[i].revents != 0) refused.push_back(i);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(connections[refused[0]]->readToEnd(), "");

    // The rest say nothing: the server closes them after its idle time-out, unanswered.
    for (auto& connection : connections) EXPECT_EQ(connection->readToEnd(), "");
    connections.clear();
    expectServerServesOn();
}

// A route that takes POST gets the whole body, within its cap and not a byte past it.
TEST(WebPortPostTest, BodiesReachTheRouteWhole_OverTheCapAreRefused) {
    constexpr size_t cap = 1000;
    std::vector<std::string> received;
    std::mutex receivedLock;
    server::WebPort port("127.0.0.1", 0,
                         {{"/echo/",
                           [&](const server::WebRequest& request) {
                               std::lock_guard lock(receivedLock);
                               received.push_back(request.method + " " + request.path + " " + request.body + " from " +
                                                  request.clientAddress);
                               return server::WebReply::text(200, "got " + std::to_string(request.body.size()),
                                                             "text/plain");
                           },
                           cap}});
    const auto post = [&](const std::string& path, const std::string& body) {
        return "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string full(cap, 'x');
    struct Case {
        std::string what, request;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"a short body", post("/echo/a%20b", "{\"k\":1}"), 200, "got 7"},
        {"a body of exactly the cap", post("/echo/full", full), 200, "got 1000"},
        {"a body in chunks",
         "POST /echo/chunks HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n"
         "3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n",
         200, "got 7"},
        {"a body one byte over the cap", post("/echo/over", full + "y"), 413, ""},
        {"a gigabyte announced, never sent",
         "POST /echo/big HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\nsome", 413, ""},
        {"chunks that pass the cap",
         "POST /echo/chunks HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n"
         "3e8\r\n" + full + "\r\n1\r\nz\r\n0\r\n\r\n",
         413, ""},
        {"chunks that never stop, cut off unanswered",
         "POST /echo/chunks HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n" +
             [&] {
                 std::string chunks;
                 for (int i = 0; i < 20; ++i) chunks += "3e8\r\n" + full + "\r\n";
                 return chunks;
             }(),
         0, ""},
        {"a GET on a route that takes POST", "GET /echo/a HTTP/1.0\r\n\r\n", 405, ""},
        {"a POST nowhere", post("/other/a", "{}"), 405, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpReply reply = converse(port.port(), c.request);
        EXPECT_EQ(reply.status, c.status) << reply.statusLine;
        EXPECT_EQ(reply.body, c.body);
        if (c.status == 405) EXPECT_EQ(reply.header("allow"), c.what.find("GET") != std::string::npos ? "POST" : "GET, HEAD");
    }
    const std::vector<std::string> expected{"POST a b {\"k\":1} from 127.0.0.1", "POST full " + full + " from 127.0.0.1",
                                            "POST chunks abcdefg from 127.0.0.1"};
    EXPECT_EQ(received, expected);
}

}  // namespace
}  // namespace quorvel::testing
