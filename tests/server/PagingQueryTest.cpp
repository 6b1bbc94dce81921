/*
 * Checks how the server cuts a select into pages and counts its rows, on each backend in turn.
 * Most tests fill SignLog with numbered rows, ask for a page through the client, then compare the
 * second result set with the rows expected and the @allrecords parameter with the full count. The
 * total must be that of the whole select, whichever page is asked for and however the data or the
 * clock has moved since the last request.
 */
#include "FixedClock.h"
#include "ServerFixture.h"
#include "core/Connection.h"
#include "core/Database.h"

namespace quorvel::testing {
namespace {

class PagingQuery : public ServerTestOnEachBackend {
protected:
    // Numbers run from 1 without gaps, so the rows of a page follow from its position. CreateTime
    // is not given; the clock test relies on its being filled in from the server's clock.
    void fill(int rows) {
        std::vector<std::string> inserts;
        for (int i = 1; i <= rows; ++i)
            inserts.push_back("insert into SignLog(CardId,number,MeetingId,shopno,signway) values('C" +
                              std::to_string(i) + "'," + std::to_string(i) + ",0,'01',0)");
        ASSERT_EQ(client.batch(inserts).error().code(), 0);
    }

    int64_t total(const mw::StoredProcReply& reply) {
        // The total travels as a named output parameter beside the rows, so it is there for an
        // empty page too. No count can equal the -1 returned when it is missing.
        for (const auto& g : reply.params().goods())
            if (g.name() == "@allrecords") return g.value().integer();
        ADD_FAILURE() << "no @allrecords in the reply";
        return -1;
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, PagingQuery, kBothBackends, backendName);

TEST_P(PagingQuery, PagesAndTotals) {
    struct Case {
        int rows, page;
        int64_t expectedTotal;
        std::vector<std::string> expectedNumbers;  // first and last number on the page
    };
    // Two full pages of 50 and one row over, so the cases meet a full page, a short one and one
    // past the end.
    fill(101);
    const Case cases[] = {
        {101, 1, 101, {"1", "50"}},
        {101, 2, 101, {"51", "100"}},
        {101, 3, 101, {"101", "101"}},
        {101, 4, 101, {}},  // beyond the end: empty page, true total
    };
    for (const auto& c : cases) {
        const auto reply = client.page("select number,CardId from SignLog order by number", c.page, 50);
        ASSERT_EQ(reply.error().code(), 0) << reply.error().text();
        // The reply has to hold two result sets; the rows of the page are in the second, at index
        // 1.
        ASSERT_EQ(reply.results_size(), 2);
        EXPECT_EQ(total(reply), c.expectedTotal);
        const auto numbers = column(reply.results(1));
        if (c.expectedNumbers.empty()) {
            EXPECT_TRUE(numbers.empty()) << "page " << c.page;
        } else {
            ASSERT_FALSE(numbers.empty()) << "page " << c.page;
            EXPECT_EQ(numbers.front(), c.expectedNumbers[0]);
            EXPECT_EQ(numbers.back(), c.expectedNumbers[1]);
        }
        // Column names come through as the select names them.
        EXPECT_EQ(reply.results(1).fields(1).name(), "CardId");
    }
}

TEST_P(PagingQuery, TotalsFollowEveryChangeOfTheDataAndOfTheClock) {
    // Set before the rows are written, so that they count as created at 10:00 on 15 June.
    FixedClock clock(2026, 6, 15, 10, 0);
    fill(10);
    const std::string all = "select number from SignLog order by number";
    const std::string today = "select number from SignLog where datediff(dd,CreateTime,getdate())=0";
    const std::string lastHours = "select number from SignLog where datediff(hh,CreateTime,getdate())<24";
    const auto totalOf = [&](const std::string& select, int page) {
        const auto reply = client.page(select, page, 4);
        EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
        return total(reply);
    };
    // Totals are asked for before anything changes, from the first page and the short third one.
    // If the server kept this 10, it would show as stale after the insert below, when 11 is due.
    EXPECT_EQ(totalOf(all, 1), 10);
    EXPECT_EQ(totalOf(all, 3), 10);

    // Written by a connection of its own, outside the server's sessions.
    {
        // The backend under test decides the location: a URL where there is a schema, otherwise
        // the server's database file. The block closes the connection before the next total is
        // read.
        auto outsideHeld = server::openConnection(schema ? server::DatabaseLocation{{}, schema->url()}
                                                         : server::DatabaseLocation{server.dataDir() / "quorvel.db"});
        server::Connection& outside = *outsideHeld;
        outside.exec("insert into SignLog(CardId,number,MeetingId,shopno,signway) values('X',11,0,'01',0)");
    }
    EXPECT_EQ(totalOf(all, 2), 11);
    // Written by the session itself, in and out of a transaction.
    run("insert into SignLog(CardId,number,MeetingId,shopno,signway) values('Y',12,0,'01',0)");
    EXPECT_EQ(totalOf(all, 1), 12);
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    // Takes away rows 11 and 12. The session must see 10 inside its own transaction, and 12 again
    // after the rollback, so a total counted in between must not outlive it.
    run("delete from SignLog where number > 10");
    EXPECT_EQ(totalOf(all, 1), 10);
    ASSERT_EQ(client.call(&mw::Task::Stub::RollbackTrans).error().code(), 0);
    EXPECT_EQ(totalOf(all, 1), 12);

    // A select that reads the clock counts afresh when the day moves on, with no row changed.
    EXPECT_EQ(totalOf(today, 1), 12);
    EXPECT_EQ(totalOf(lastHours, 1), 12);
    // datediff counts the boundaries crossed. At midnight one day boundary lies behind the rows,
    // so today's select finds none, but only 14 hour boundaries, which is still under 24.
    clock.set(2026, 6, 16, 0, 0, 0);
    EXPECT_EQ(totalOf(today, 1), 0);
    EXPECT_EQ(totalOf(lastHours, 1), 12);
    // From 10:00 to 11:00 the next day is 25 hours, so the second select empties as well, while
    // the one without a clock keeps its 12.
    clock.set(2026, 6, 16, 11, 0, 0);
    EXPECT_EQ(totalOf(lastHours, 1), 0);
    EXPECT_EQ(totalOf(all, 1), 12);
}

TEST_P(PagingQuery, ExactMultipleAndEmptyResult) {
    fill(100);
    // In descending order page 2 runs from 50 down to 1. Being exactly full, it also shows that no
    // row is lost at the edge.
    auto last = client.page("select number from SignLog order by number desc", 2, 50);
    EXPECT_EQ(total(last), 100);
    EXPECT_EQ(column(last.results(1)).back(), "1");  // the select's own order holds
    auto none = client.page("select number from SignLog where number>1000", 1, 50);
    ASSERT_EQ(none.error().code(), 0) << none.error().text();
    EXPECT_EQ(total(none), 0);
    EXPECT_EQ(none.results(1).rows_size(), 0);
    EXPECT_EQ(none.results(1).fields_size(), 1);  // fields still describe the empty page
}

TEST_P(PagingQuery, TheTotalCountsWhatTheSelectGivesWhateverItsOrder) {
    fill(100);
    // In the union the two halves give 1 to 10 and 1001 to 1100. They share no value, so removing
    // duplicates drops nothing and 10 + 100 makes 110.
    const std::pair<std::string, int64_t> totals[] = {
        {"select number from SignLog order by number desc", 100},
        // TOP picks rows by the order: the total is what it picks.
        {"select top 5 number from SignLog order by number desc", 5},
        {"select number from SignLog where number in (select top 3 number from SignLog order by number) order by 1", 3},
        {"select number from SignLog where number<=10 union select number+1000 from SignLog order by 1", 110},
    };
    for (const auto& [select, expected] : totals) {
        const auto reply = client.page(select, 1, 50);
        ASSERT_EQ(reply.error().code(), 0) << select << ": " << reply.error().text();
        EXPECT_EQ(total(reply), expected) << select;
    }
}

TEST_P(PagingQuery, PagesFarPastTheEndAreEmpty) {
    fill(3);
    // Each pair makes (page - 1) * size too large for 64 bits. Page 3 of INT64_MAX rows would wrap
    // to an offset of -2, which SQLite takes as 0, and the first rows would come back in place of
    // an empty page.
    const std::pair<int64_t, int64_t> pageAndSize[] = {
        {INT64_MAX, 50}, {int64_t{1} << 62, 50}, {INT64_MAX / 50 + 2, 50}, {3, INT64_MAX}, {INT64_MAX, INT64_MAX}};
    for (const auto& [page, size] : pageAndSize) {
        const auto reply = client.page("select number from SignLog order by number", page, size);
        ASSERT_EQ(reply.error().code(), 0) << reply.error().text();
        EXPECT_EQ(total(reply), 3);
        EXPECT_EQ(reply.results(1).rows_size(), 0) << "page " << page << " of " << size;
    }
    // The largest size is valid in itself: page 1 starts at offset 0 and gives all three rows.
    EXPECT_EQ(column(client.page("select number from SignLog order by number", 1, INT64_MAX).results(1)),
              (std::vector<std::string>{"1", "2", "3"}));
}

TEST_P(PagingQuery, RefusesWhatIsNotOneSelect) {
    fill(1);
    // Three different reasons to refuse: a statement that writes, two statements in one text, and
    // a select that does not parse.
    for (const std::string bad : {"delete from SignLog", "select 1; select 2", "select from where"}) {
        const auto reply = client.page(bad, 1, 50);
        EXPECT_NE(reply.error().code(), 0) << bad;
    }
    // Pages count from 1, so page 0 is an error and not another name for the first.
    EXPECT_NE(client.page("select 1", 0, 50).error().code(), 0);
    // An error code alone would not show that the delete never ran; the row still being there
    // does.
    EXPECT_EQ(client.scalar("select count(*) from SignLog"), "1");
}

}  // namespace
}  // namespace quorvel::testing
