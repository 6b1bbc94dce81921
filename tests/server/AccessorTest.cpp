// Accessor operations beyond plain statements, through the real server.
#include "ServerFixture.h"

#include "common/SqlQuote.h"

#include <grpcpp/grpcpp.h>

#include <atomic>
#include <thread>

namespace quorvel::testing {
namespace {

// Drives the server's record, batch, read and id calls over gRPC on each backend, then checks both
// the replies and the stored rows. The helpers each wrap one call with the session of the
// fixture's client. A failed transport is reported in the helper itself, while append, update and
// generate hand the reply back so that the test can judge the error code inside it. What a call
// left behind is read again through client.scalar or client.read. Several tests end by counting
// the Operator rows, which shows that SQL smuggled into a value, a name or a condition did not
// run.
class Accessor : public ServerTestOnEachBackend {
protected:
    mw::ExecuteReply append(const std::string& table, const mw::Parcel& parcel) {
        grpc::ClientContext ctx;
        mw::RecordRequest req;
        req.set_session(client.session());
        req.set_table(table);
        *req.mutable_parcel() = parcel;
        mw::ExecuteReply reply;
        // EXPECT and not ASSERT, because ASSERT_TRUE leaves with a bare return, which does not
        // compile in a function that returns a value.
        EXPECT_TRUE(client.stub().AppendRecord(&ctx, req, &reply).ok());
        return reply;
    }
    mw::ExecuteReply update(const std::string& table, const std::string& condition, const mw::Parcel& parcel) {
        grpc::ClientContext ctx;
        mw::RecordRequest req;
        req.set_session(client.session());
        req.set_table(table);
        req.set_condition(condition);
        *req.mutable_parcel() = parcel;
        mw::ExecuteReply reply;
        EXPECT_TRUE(client.stub().UpdateRecord(&ctx, req, &reply).ok());
        return reply;
    }
    mw::ValueReply generate(const std::string& table, const std::string& field, const std::string& mask) {
        grpc::ClientContext ctx;
        mw::GenerateIdRequest req;
        req.set_session(client.session());
        req.set_table(table);
        req.set_key_field(field);
        // Role.RoleId with "XX" answers in text(), such as "05", and CardLevel.Id with "A" answers
        // in integer(), so a caller must read the member that fits its key.
        req.set_mask(mask);
        mw::ValueReply reply;
        EXPECT_TRUE(client.stub().GenerateId(&ctx, req, &reply).ok());
        return reply;
    }
    void giveBack(const std::string& table, const std::string& field, const mw::Value& value) {
        grpc::ClientContext ctx;
        mw::FreeIdRequest req;
        req.set_session(client.session());
        req.set_table(table);
        req.set_key_field(field);
        *req.mutable_value() = value;
        mw::ExecuteReply reply;
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(client.stub().FreeUnusedId(&ctx, req, &reply).ok());
        ASSERT_EQ(reply.error().code(), 0) << reply.error().text();
    }
};

// Adds a new input good on every call, without looking for one of the same name. The parcel owns
// the returned pointer, which callers use at once to set the value.
mw::Good* put(mw::Parcel& parcel, const std::string& name) {
    auto* good = parcel.add_goods();
    good->set_name(name);
    good->set_direction(mw::PD_INPUT);
    return good;
}

INSTANTIATE_TEST_SUITE_P(Backends, Accessor, kBothBackends, backendName);

TEST_P(Accessor, BatchIsAllOrNone) {
    // Only the middle statement is wrong. The first is good by itself and the third would be too,
    // so a count of 0 afterwards shows that neither was kept.
    const auto reply = client.batch({"insert into SignDay(SignDay,shopno) values('2024-05-01','01')",
                                     "insert into NoSuchTable(x) values(1)",
                                     "insert into SignDay(SignDay,shopno) values('2024-05-02','01')"});
    EXPECT_EQ(reply.error().code(), mw::SQL_FAILED);
    // Statements are numbered from 1 in the error text, so the second of the three is "statement
    // 2".
    EXPECT_NE(reply.error().text().find("statement 2"), std::string::npos) << reply.error().text();
    EXPECT_EQ(client.scalar("select count(*) from SignDay"), "0");
    // Inside an open transaction a failed batch takes back only itself.
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    // This row belongs to the open transaction, the one for 05-04 to the failing batch. After the
    // commit the count tells the cases apart: 0 if the batch had undone the whole transaction, 2
    // if it had kept its first insert, 1 if it took back only itself.
    run("insert into SignDay(SignDay,shopno) values('2024-05-03','01')");
    EXPECT_NE(client.batch({"insert into SignDay(SignDay,shopno) values('2024-05-04','01')", "bogus"}).error().code(),
              0);
    ASSERT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), 0);
    EXPECT_EQ(client.scalar("select count(*) from SignDay"), "1");
}

TEST_P(Accessor, ConcurrentDesksLoseNothing) {
    constexpr int kDesks = 4, kEach = 100;
    std::vector<std::unique_ptr<WireClient>> desks;
    // Each thread gets a client of its own, and all of them are connected here before the first
    // thread starts.
    for (int d = 0; d < kDesks; ++d) desks.push_back(secondDesk());
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int d = 0; d < kDesks; ++d) {
        // d is captured by value because the loop goes on changing it. The other captures are
        // references, which stay valid because the threads are joined before those variables go
        // out of scope.
        threads.emplace_back([&, d] {
            for (int i = 0; i < kEach; ++i) {
                const std::string card = "D" + std::to_string(d) + "-" + std::to_string(i);
                // Each batch holds two writes, and the card, such as "D2-17", is unique to one
                // desk and one round, so every batch adds one SignLog row of its own.
                const auto r = desks[d]->batch(
                    {"insert into SignLog(CardId,number,MeetingId,shopno,signway) values('" + card + "',1,0,'01',0)",
                     "update Employee set Num=Num+1 where CardId='" + card + "'"});
                if (r.error().code() != 0) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // 4 desks with 100 batches each must leave 400 rows; a lost write shows here even if its reply
    // reported no error.
    EXPECT_EQ(client.scalar("select count(*) from SignLog"), std::to_string(kDesks * kEach));
}

TEST_P(Accessor, QuotedValuesTravelIntact) {
    // The values try a lone quote, a quote that would end the literal and start a delete, doubled
    // quotes next to Chinese text, and a backslash right before the closing quote.
    for (const std::string value : {"O'Brien", "'; delete from Operator; --", "它's 中文 ''", "trailing\\"}) {
        run("insert into SmsLog(CardId,Name,Mobile,Content,Num) values('Q'," + quoteLiteral(value) + ",'','',0)");
        // The value is quoted once for the insert and again for the comparison, and must then come
        // back unchanged.
        EXPECT_EQ(client.scalar("select Name from SmsLog where Name=" + quoteLiteral(value)), value);
    }
    EXPECT_EQ(client.scalar("select count(*) from Operator"), "1");
}

TEST_P(Accessor, BadSqlIsReportedAndServerGoesOn) {
    struct Case {
        std::string sql;
        mw::ErrorCode code;
    };
    // The codes separate three kinds of refusal: SQL that fails as a statement, constructs
    // reported as unsupported, and an empty request. An unterminated literal counts as
    // unsupported, not as failed.
    const Case cases[] = {
        {"selec * frm Employee", mw::SQL_FAILED},
        {"select * from NoSuchTable", mw::SQL_FAILED},
        {"select convert(varchar(10),getdate(),120)", mw::UNSUPPORTED_SQL},
        {"select 'unterminated", mw::UNSUPPORTED_SQL},
        {"select datediff(week,getdate(),getdate())", mw::UNSUPPORTED_SQL},
        {"", mw::BAD_REQUEST},
    };
    for (const auto& c : cases) {
        const auto reply = client.read(c.sql);
        EXPECT_EQ(reply.error().code(), c.code) << c.sql << ": " << reply.error().text();
        EXPECT_FALSE(reply.error().text().empty());
    }
    // The same session must still answer after six refused reads.
    EXPECT_EQ(client.scalar("select count(*) as num from Operator"), "1");
}

TEST_P(Accessor, RecordsFromParcels) {
    mw::Parcel member;
    put(member, "CardId")->mutable_value()->set_text("P1");
    put(member, "Name")->mutable_value()->set_text("张三");
    put(member, "Birthday")->mutable_value()->set_datetime("1990-05-10 00:00:00.000");
    put(member, "IsPrivilege")->mutable_value()->set_boolean(true);
    // The length is given because the bytes contain a zero; built from the bare literal, the
    // string would end after two bytes.
    put(member, "Photo")->mutable_value()->set_blob(std::string("\xFF\xD8\x00\x01", 4));
    put(member, "DepId")->mutable_value()->set_integer(1);
    // The table is named in lower case here and as Employee further down; both spellings must
    // reach the same table.
    auto reply = append("employee", member);
    ASSERT_EQ(reply.error().code(), 0) << reply.error().text();
    const auto row = client.read("select Name,Birthday,IsPrivilege,Photo,Num from Employee where CardId='P1'");
    // An ASSERT, since rows(0) below needs a row to exist. The indexes of values() follow the
    // select list: 1 is Birthday, 4 is Num, which the parcel did not set.
    ASSERT_EQ(row.dataset().rows_size(), 1);
    EXPECT_EQ(row.dataset().rows(0).values(1).datetime(), "1990-05-10 00:00:00.000");
    EXPECT_TRUE(row.dataset().rows(0).values(2).boolean());
    EXPECT_EQ(row.dataset().rows(0).values(3).blob(), std::string("\xFF\xD8\x00\x01", 4));
    EXPECT_EQ(row.dataset().rows(0).values(4).integer(), 0);

    mw::Parcel change;
    put(change, "Name")->mutable_value()->set_text("李四's");
    // Null is sent as a flag of its own, and scalar shows the stored null as the text "NULL".
    put(change, "Photo")->mutable_value()->set_is_null(true);
    reply = update("Employee", "CardId='P1'", change);
    ASSERT_EQ(reply.error().code(), 0) << reply.error().text();
    EXPECT_EQ(reply.rows_affected(), 1);
    EXPECT_EQ(client.scalar("select Name from Employee where CardId='P1'"), "李四's");
    EXPECT_EQ(client.scalar("select Photo from Employee where CardId='P1'"), "NULL");

    // Names are checked against the database before any statement is built from them.
    mw::Parcel hostile;
    // The quote in this name would close a quoted identifier and the bracket the column list,
    // leaving the drop to run as a second statement.
    put(hostile, "Name\" ) ; drop table Operator; --")->mutable_value()->set_text("x");
    EXPECT_EQ(append("Employee", hostile).error().code(), mw::BAD_REQUEST);
    EXPECT_EQ(append("Employee; drop table Operator", member).error().code(), mw::BAD_REQUEST);
    // A condition is SQL text and not a name to look up, so the test asks only for some error, and
    // the count below shows that the delete did not happen.
    EXPECT_NE(update("Employee", "1=1; delete from Operator", change).error().code(), 0);
    EXPECT_EQ(client.scalar("select count(*) from Operator"), "1");
}

TEST_P(Accessor, KeyGeneratorHandsOutAndTakesBack) {
    auto role = generate("Role", "RoleId", "XX");
    ASSERT_EQ(role.error().code(), 0) << role.error().text();
    EXPECT_EQ(role.value().text(), "05");  // built-in roles hold 00 to 04
    // No row with "05" was inserted, yet the next id is "06": an id counts as taken once it is
    // handed out.
    EXPECT_EQ(generate("Role", "RoleId", "XX").value().text(), "06");
    giveBack("Role", "RoleId", role.value());
    // The returned "05" comes back before the unused "07".
    EXPECT_EQ(generate("Role", "RoleId", "XX").value().text(), "05");
    auto level = generate("CardLevel", "Id", "A");
    EXPECT_EQ(level.value().integer(), 2);
    run("insert into CardLevel(Id,LevelName,GetPoint) values(2,'银卡',2)");
    giveBack("CardLevel", "Id", level.value());  // used after all: not given out again
    EXPECT_EQ(generate("CardLevel", "Id", "A").value().integer(), 3);
    EXPECT_EQ(generate("Role", "NoSuchField", "XX").error().code(), mw::BAD_REQUEST);
}

TEST_P(Accessor, ValuesExistenceAndLargeReads) {
    std::vector<std::string> inserts;
    // All rows share one date and differ in shopno, "0" to "119".
    for (int i = 0; i < 120; ++i)
        inserts.push_back("insert into SignDay(SignDay,shopno) values('2024-05-01','" + std::to_string(i) + "')");
    ASSERT_EQ(client.batch(inserts).error().code(), 0);

    grpc::ClientContext ctx;
    mw::LargeReadRequest req;
    req.set_session(client.session());
    req.set_sql("select shopno,SignDay from SignDay order by shopno");
    req.set_block_size(50);
    auto reader = client.stub().ReadLargeDataset(&ctx, req);
    std::vector<int> blockSizes;
    mw::DatasetReply block;
    int fieldsSeen = 0;
    // Read fills the same block object each time, so its sizes are noted inside the loop. It
    // returns false at the end of the stream, and only then does Finish give the call's status.
    while (reader->Read(&block)) {
        ASSERT_EQ(block.error().code(), 0) << block.error().text();
        blockSizes.push_back(block.dataset().rows_size());
        fieldsSeen += block.dataset().fields_size();
    }
    ASSERT_TRUE(reader->Finish().ok());
    // 120 rows in blocks of 50 make two full blocks and a rest of 20.
    EXPECT_EQ(blockSizes, (std::vector<int>{50, 50, 20}));
    EXPECT_EQ(fieldsSeen, 2);  // the first block alone describes the columns

    // A count query returns one row even when nothing matches, so the false expected for '700'
    // shows that the answer depends on the value and not on whether a row came back.
    auto exists = [&](const std::string& sql) {
        grpc::ClientContext c;
        mw::SqlRequest r;
        r.set_session(client.session());
        r.set_sql(sql);
        mw::ExistsReply reply;
        EXPECT_TRUE(client.stub().CheckValueExists(&c, r, &reply).ok());
        return reply.exists();
    };
    EXPECT_TRUE(exists("select count(*) from SignDay where shopno='7'"));
    EXPECT_FALSE(exists("select count(*) from SignDay where shopno='700'"));

    // A ClientContext serves a single call, so this one cannot reuse ctx.
    grpc::ClientContext c2;
    mw::ExecuteRequest ex;
    ex.set_session(client.session());
    ex.set_sql("select count(*) from SignDay");
    // Asks for the query's value in the reply, where it arrives as text: "120".
    ex.set_want_value(true);
    mw::ExecuteReply value;
    ASSERT_TRUE(client.stub().ExecuteSql(&c2, ex, &value).ok());
    EXPECT_EQ(value.value().text(), "120");
}

}  // namespace
}  // namespace quorvel::testing
