// What the middleware costs the desk: the sign-in batch and the paging procedure
// over a large sign-in log, through the server and straight on SQLite in the same
// run. Prints p50/p99 per case and the ratio of the two.
#include "TestServer.h"
#include "WireClient.h"
#include "core/Connection.h"
#include "sql/Translator.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double p50, p99;
};

// Runs the two ways alternately, so drift of the machine or the file (WAL growth,
// checkpoints, cache) falls on both alike.
std::pair<Figures, Figures> measurePair(int runs, const std::function<void(int)>& viaServer,
                                        const std::function<void(int)>& direct) {
    std::vector<double> a, b;
    auto time = [](const std::function<void(int)>& f, int i) {
        const auto start = Clock::now();
        f(i);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int i = 0; i < runs; ++i) {
        a.push_back(time(viaServer, i));
        b.push_back(time(direct, i));
    }
    auto figures = [](std::vector<double>& ms) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))]; };
        return Figures{at(0.50), at(0.99)};
    };
    return {figures(a), figures(b)};
}

void report(const char* name, const Figures& server, const Figures& direct) {
    std::printf("%-28s server p50 %8.3f ms  p99 %8.3f ms | direct p50 %8.3f ms  p99 %8.3f ms | ratio p50 %5.2fx\n",
                name, server.p50, server.p99, direct.p50, direct.p99, server.p50 / direct.p50);
}

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

std::string translatedOne(const std::string& sqlServerText) {
    auto t = sql::translateForSqlite(sqlServerText);
    check(t.statements.size() == 1, "expected one statement: " + sqlServerText);
    return t.statements.front();
}

void populate(server::Connection& db, int members, int signIns) {
    const auto start = Clock::now();
    db.exec("BEGIN IMMEDIATE");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(members) +
            ") INSERT INTO Employee(CardId,CardFaceNo,Name,Mobile,Sex,Birthday,DepId,LevelID,ShopNo,Address) "
            "SELECT printf('C%07d',i),printf('F%07d',i),'会员'||i,printf('139%08d',i),'男','1990-01-01',1,1,"
            "printf('%02d',i%5),'地址' FROM n");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(signIns) +
            ") INSERT INTO SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) "
            "SELECT printf('C%07d',(i*7919)%" +
            std::to_string(members) +
            "+1),i%50+1,0,printf('%02d',i%5),0,"
            "strftime('%Y-%m-%d %H:%M:%f','2024-01-01',(i/3000)||' days',(i%3000)||' seconds') FROM n");
    db.exec("COMMIT");
    // The tables the benchmark fills: the password table is closed to everything but the password code.
    db.exec("ANALYZE Employee; ANALYZE SignLog;");
    std::printf("populated %d members and %d sign-ins in %.1f s\n", members, signIns,
                std::chrono::duration<double>(Clock::now() - start).count());
}

}  // namespace

int main(int argc, char** argv) {
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int signIns = argc > 2 ? std::atoi(argv[2]) : 1000000;
    testing::TestServer server;
    server::Connection direct(server.dataDir() / "quorvel.db");
    populate(direct, members, signIns);

    testing::WireClient desk(server.address(), server.taskPort());
    desk.signOn(testing::TestServer::kAccount, testing::TestServer::kPassword, server.transferKey());

    // The sign-in batch of the desk: one row into the log, the member's count and points.
    auto batchFor = [&](int i) {
        const std::string card = "C" +
                                 std::string(7 - std::min<size_t>(7, std::to_string(i % members + 1).size()), '0') +
                                 std::to_string(i % members + 1);
        return std::vector<std::string>{
            "insert into SignLog(CardId,number,MeetingId,shopno,signway) values('" + card + "',1,0,'01',0) ",
            "update Employee set Num=Num+1,Point=Point+1 where CardId='" + card + "' "};
    };
    const int signRuns = 2000;
    const auto [signServer, signDirect] = measurePair(
        signRuns, [&](int i) { check(desk.batch(batchFor(2 * i)).error().code() == 0, "sign-in batch failed"); },
        [&](int i) {
            direct.exec("BEGIN IMMEDIATE");
            for (const auto& s : batchFor(2 * i + 1)) direct.exec(translatedOne(s));
            direct.exec("COMMIT");
        });
    report("sign-in batch", signServer, signDirect);

    const std::string detail =
        "select employee.cardid,Name,DepName,Mobile,Num,IsBuy,address,Hometown,employee.shopno,Reference,His,"
        "employee.Createtime,SignLog.Createtime as SignTime,SignLog.Number,SignLog.MeetingId,signlog.signway from "
        "(Employee inner join Department on department.id=employee.depid) inner join signlog on "
        "signlog.cardid=employee.cardid where  1=1 ";
    const int pageSize = 50;
    int64_t total = 0;
    {
        auto reply = desk.page(detail, 1, pageSize);
        check(reply.error().code() == 0, "PagingQuery: " + reply.error().text());
        for (const auto& g : reply.params().goods())
            if (g.name() == "@allrecords") total = g.value().integer();
    }
    const int lastPage = static_cast<int>((total + pageSize - 1) / pageSize);
    const std::string inner = translatedOne(detail);
    auto directPage = [&](int page) {
        auto run = [&](const std::string& text) {
            sqlite3_stmt* stmt = nullptr;
            check(sqlite3_prepare_v2(direct.handle(), text.c_str(), -1, &stmt, nullptr) == SQLITE_OK,
                  sqlite3_errmsg(direct.handle()));
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) sqlite3_column_text(stmt, c);
            }
            sqlite3_finalize(stmt);
        };
        direct.exec("BEGIN");
        run("SELECT count(*) FROM (" + inner + ")");
        run("SELECT * FROM (" + inner + ") LIMIT " + std::to_string(pageSize) + " OFFSET " +
            std::to_string(static_cast<int64_t>(page - 1) * pageSize));
        direct.exec("COMMIT");
    };
    const int pageRuns = 20;
    for (const auto& [name, page] :
         {std::pair{"PagingQuery page 1", 1}, std::pair{"PagingQuery last page", lastPage}}) {
        const auto [viaServer, straight] = measurePair(
            pageRuns, [&](int) { check(desk.page(detail, page, pageSize).error().code() == 0, "PagingQuery failed"); },
            [&](int) { directPage(page); });
        report(name, viaServer, straight);
    }
    std::printf("(%lld rows in the paged select, last page %d)\n", static_cast<long long>(total), lastPage);
    return 0;
}
