#include "BenchSupport.h"

#include "sql/Translator.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quorvel::bench {

Figures summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    return {at(0.50), at(0.99)};
}

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

void populateSignIns(server::Connection& db, int members, int signIns) {
    const auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN IMMEDIATE");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(members) +
            ") INSERT INTO Employee(CardId,CardFaceNo,Name,Mobile,Sex,Birthday,DepId,LevelID,ShopNo,Address,Num) "
            "SELECT printf('C%07d',i),printf('F%07d',i),'会员'||i,printf('139%08d',i),'男','1990-01-01',1,1,"
            "printf('%02d',i%5),'地址',i%40 FROM n");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(signIns) +
            ") INSERT INTO SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) "
            "SELECT printf('C%07d',(i*7919)%" +
            std::to_string(members) +
            "+1),i%50+1,i%3,printf('%02d',i%5),i%2,"
            "strftime('%Y-%m-%d %H:%M:%f','2024-01-01',(i/3000)||' days',(i%3000)||' seconds') FROM n");
    db.exec("COMMIT");
    // Only the tables filled here: the password table is closed to everything but the password code.
    db.exec("ANALYZE Employee; ANALYZE SignLog;");
    std::printf("populated %d members and %d sign-ins in %.1f s\n", members, signIns,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void directPage(server::Connection& db, const std::string& sqlServerSelect, int page, int pageSize) {
    const auto translated = sql::translate(sqlServerSelect);
    check(translated.statements.size() == 1, "expected one statement: " + sqlServerSelect);
    const std::string& inner = translated.statements.front();
    auto run = [&](const std::string& text) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3* handle = db.backend().sqliteHandle();
        check(sqlite3_prepare_v2(handle, text.c_str(), -1, &stmt, nullptr) == SQLITE_OK, sqlite3_errmsg(handle));
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) sqlite3_column_text(stmt, c);
        sqlite3_finalize(stmt);
    };
    db.exec("BEGIN");
    run("SELECT count(*) FROM (" + inner + ")");
    run("SELECT * FROM (" + inner + ") LIMIT " + std::to_string(pageSize) + " OFFSET " +
        std::to_string(int64_t(page - 1) * pageSize));
    db.exec("COMMIT");
}

}  // namespace quorvel::bench
