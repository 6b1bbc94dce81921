// What the middleware costs the desk: the sign-in batch and the paging procedure
// over a large sign-in log, through the server and straight on SQLite in the same
// run. Prints p50/p99 per case and the ratio of the two.
#include "BenchSupport.h"
#include "TestServer.h"
#include "WireClient.h"
#include "core/Connection.h"
#include "core/Database.h"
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

// Runs the two ways alternately, so drift of the machine or the file (WAL growth,
// checkpoints, cache) falls on both alike.
std::pair<bench::Figures, bench::Figures> measurePair(int runs, const std::function<void(int)>& viaServer,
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
    return {bench::summarise(a), bench::summarise(b)};
}

void report(const char* name, const bench::Figures& server, const bench::Figures& direct) {
    std::printf("%-28s server p50 %8.3f ms  p99 %8.3f ms | direct p50 %8.3f ms  p99 %8.3f ms | ratio p50 %5.2fx\n",
                name, server.p50, server.p99, direct.p50, direct.p99, server.p50 / direct.p50);
}

std::string translatedOne(const server::Connection& direct, const std::string& sqlServerText) {
    auto t = sql::translate(sqlServerText, direct.dialect());
    bench::check(t.statements.size() == 1, "expected one statement: " + sqlServerText);
    return t.statements.front();
}


}  // namespace

// Arguments: [--postgres URL] [members] [sign-ins]
int main(int argc, char** argv) {
    bench::BenchDatabase database(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int signIns = argc > 2 ? std::atoi(argv[2]) : 1000000;
    testing::TestServer& server = database.server();
    auto directHeld = database.direct();
    server::Connection& direct = *directHeld;
    std::printf("on %s\n", database.onPostgres() ? "PostgreSQL" : "SQLite");
    bench::populateSignIns(direct, members, signIns);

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
        signRuns, [&](int i) { bench::check(desk.batch(batchFor(2 * i)).error().code() == 0, "sign-in batch failed"); },
        [&](int i) {
            direct.beginWrite();
            for (const auto& s : batchFor(2 * i + 1)) direct.exec(translatedOne(direct, s));
            direct.commit();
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
        // The first fetch of the select counts it; later fetches in the same data version
        // take the total kept then.
        const auto start = std::chrono::steady_clock::now();
        auto reply = desk.page(detail, 1, pageSize);
        std::printf("PagingQuery first fetch of page 1: %.3f ms\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        bench::check(reply.error().code() == 0, "PagingQuery: " + reply.error().text());
        for (const auto& g : reply.params().goods())
            if (g.name() == "@allrecords") total = g.value().integer();
    }
    const int lastPage = static_cast<int>((total + pageSize - 1) / pageSize);
    const int pageRuns = 20;
    for (const auto& [name, page] :
         {std::pair{"PagingQuery page 1", 1}, std::pair{"PagingQuery page 2", 2},
          std::pair{"PagingQuery middle page", lastPage / 2}, std::pair{"PagingQuery last page", lastPage}}) {
        const auto [viaServer, straight] = measurePair(
            pageRuns, [&](int) { bench::check(desk.page(detail, page, pageSize).error().code() == 0, "PagingQuery failed"); },
            [&](int) { bench::directPage(direct, detail, page, pageSize); });
        report(name, viaServer, straight);
    }
    std::printf("(%lld rows in the paged select, last page %d)\n", static_cast<long long>(total), lastPage);
    return 0;
}
