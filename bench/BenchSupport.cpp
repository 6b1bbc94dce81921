/*
 * Gives benchmarks a server, on a PostgreSQL schema if asked, along with bulk rows, a direct page
 * read and percentile figures. BenchDatabase creates the schema before the server, because the
 * server's options take the schema's URL. A connection from direct() can then fill the tables
 * through populateSignIns and serve directPage as the baseline. Callers collect the times
 * themselves and hand them to summarise.
 */
#include "BenchSupport.h"

#include "sql/Translator.h"

#include "core/Database.h"
#include "core/Statement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quorvel::bench {

// Picks the nearest rank after sorting, so the list needs at least one value: size() - 1 wraps on
// an empty one. With 5 values p50 is index 2 and p99 is 0.99 * 4 + 0.5 = 4.46, index 4, the
// slowest run.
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

BenchDatabase::BenchDatabase(int& argc, char**& argv) {
    if (argc > 2 && std::string(argv[1]) == "--postgres") {
        schema_ = std::make_unique<testing::PostgresTestSchema>(argv[2]);
        // Moves the program name next to what remains: {bench, --postgres, URL, 500} becomes
        // {bench, 500} with argc 2, which the caller sees through the references.
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    server_ = std::make_unique<testing::TestServer>([&](server::ServerOptions& options) {
        if (schema_) options.databaseUrl = schema_->url();
    });
}

std::unique_ptr<server::Connection> BenchDatabase::direct() {
    return server::openConnection({server_->dataDir() / "quorvel.db", schema_ ? schema_->url() : ""});
}

void populateSignIns(server::Connection& db, int members, int signIns) {
    const auto start = std::chrono::steady_clock::now();
    const std::string m = std::to_string(members), n = std::to_string(signIns);
    db.beginWrite();
    if (db.dialect() == sql::Dialect::Sqlite) {
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + m +
                ") INSERT INTO Employee(CardId,CardFaceNo,Name,Mobile,Sex,Birthday,DepId,LevelID,ShopNo,Address,Num) "
                "SELECT printf('C%07d',i),printf('F%07d',i),'会员'||i,printf('139%08d',i),'男','1990-01-01',1,1,"
                "printf('%02d',i%5),'地址',i%40 FROM n");
        // The modulus keeps cards within 1 to members: with 100000 members, sign-in 1 belongs to
        // C0007920. Sign-in 3000 opens the second day at second 0.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + n +
                ") INSERT INTO SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) "
                "SELECT printf('C%07d',(i*7919)%" + m +
                "+1),i%50+1,i%3,printf('%02d',i%5),i%2,"
                "strftime('%Y-%m-%d %H:%M:%f','2024-01-01',(i/3000)||' days',(i%3000)||' seconds') FROM n");
    } else {
        db.exec("INSERT INTO Employee(CardId,CardFaceNo,Name,Mobile,Sex,Birthday,DepId,LevelID,ShopNo,Address,Num) "
                "SELECT 'C'||lpad(i::text,7,'0'),'F'||lpad(i::text,7,'0'),'会员'||i,'139'||lpad(i::text,8,'0'),'男',"
                "'1990-01-01',1,1,lpad((i%5)::text,2,'0'),'地址',i%40 FROM generate_series(1," + m + ") i");
        // The series is bigint because i*7919 passes the 32-bit range from i = 271182 on.
        db.exec("INSERT INTO SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) "
                "SELECT 'C'||lpad(((i*7919)%" + m +
                "+1)::text,7,'0'),i%50+1,i%3,lpad((i%5)::text,2,'0'),i%2,"
                "timestamp '2024-01-01' + (i/3000) * interval '1 day' + (i%3000) * interval '1 second' "
                "FROM generate_series(1::bigint," + n + ") i");
    }
    db.commit();
    // Only the tables filled here: the password table is closed to everything but the password code.
    db.exec("ANALYZE Employee; ANALYZE SignLog;");
    std::printf("populated %d members and %d sign-ins in %.1f s\n", members, signIns,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void directPage(server::Connection& db, const std::string& sqlServerSelect, int page, int pageSize) {
    const auto translated = sql::translate(sqlServerSelect, db.dialect());
    check(translated.statements.size() == 1, "expected one statement: " + sqlServerSelect);
    const std::string& inner = translated.statements.front();
    auto run = [&](const std::string& text) {
        server::Statement stmt(db, text);
        while (stmt.step())
            for (int c = 0; c < stmt.columnCount(); ++c) stmt.text(c);
    };
    // One read transaction spans the count and the page, as one unit of work.
    db.beginRead();
    run("SELECT count(*) FROM (" + inner + ") AS qv_all");
    // Pages count from 1: page 3 of 50 rows gives OFFSET 100. The product is 64-bit, so far pages
    // don't overflow int.
    run("SELECT * FROM (" + inner + ") AS qv_page LIMIT " + std::to_string(pageSize) + " OFFSET " +
        std::to_string(int64_t(page - 1) * pageSize));
    db.commit();
}

}  // namespace quorvel::bench
