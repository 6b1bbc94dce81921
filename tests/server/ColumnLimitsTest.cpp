// Values a column's declared type cannot hold are refused by the server, with
// SQL Server's words, and nothing of the call is written.
#include "ServerFixture.h"

#include "core/Connection.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Statement.h"

#include <filesystem>

#include <unistd.h>

namespace quorvel::testing {
namespace {

// Checks that values too large or too long for a column are refused on each backend and that the
// refused call writes nothing. Values are tried at the limit and one step beyond it, through plain
// statements, batches and record updates. The error text is matched as well as the code, because
// it has to name the overflow or the table and column. The last test works on a database file
// directly, without a server, and shows that opening it again restores limits that were removed.
constexpr const char* kIntOverflow = "Arithmetic overflow error converting expression to data type int.";

// Counts pieces and not bytes: 41 times "类" is 41 characters but 123 bytes in UTF-8. Zero or less
// gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

class ColumnLimits : public ServerTestOnEachBackend {
protected:
    void SetUp() override {
        ServerTestOnEachBackend::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // insert would still run for a backend that is being skipped.
        if (IsSkipped()) return;
        run("insert into Employee(CardId,Name,DepId,LevelID,ShopNo) values('C1','会员',1,1,'01')");
    }

    // The error of a statement that must be refused.
    std::string refusal(const std::string& sql) {
        const auto reply = client.execute(sql);
        // Does not stop the test when the statement was accepted; the caller then searches
        // whatever text came back, and its own checks fail too.
        EXPECT_EQ(reply.error().code(), mw::SQL_FAILED) << sql;
        return reply.error().text();
    }
};

// The desk's manual point change, as it sends it.
std::vector<std::string> addPoints(const std::string& amount) {
    // The amount is pasted in as SQL text. The log row comes first and the balance second, so when
    // the balance overflows there is already an insert to take back.
    return {"insert into addpoint(cardid,point,isadd,shopno) values('C1'," + amount + ",1,'01')",
            "update employee set point=point+" + amount + ",totalPoint=totalPoint+" + amount + " where cardid='C1' "};
}

TEST_P(ColumnLimits, APointsBalancePastTheIntRangeIsRefusedAndTheBatchTakesNothing) {
    // The first amount brings the balance from 0 to exactly the largest int, which still fits. The
    // second would make it 4294967294.
    ASSERT_EQ(client.batch(addPoints("2147483647")).error().code(), 0);
    const auto second = client.batch(addPoints("2147483647"));
    EXPECT_EQ(second.error().code(), mw::SQL_FAILED);
    EXPECT_NE(second.error().text().find(kIntOverflow), std::string::npos) << second.error().text();
    EXPECT_EQ(client.scalar("select Point from Employee where CardId='C1'"), "2147483647");
    EXPECT_EQ(client.scalar("select totalPoint from Employee where CardId='C1'"), "2147483647");
    // The second batch's insert was valid by itself; one row shows that it went away with the
    // refused update.
    EXPECT_EQ(client.scalar("select count(*) from AddPoint"), "1");
}

TEST_P(ColumnLimits, IntegerColumnsHoldExactlyThe32BitRange) {
    struct Case {
        std::string value;
        bool fits;
    };
    // Both ends of the range and the first value beyond each, then two far outside: one in
    // exponent form, one the largest 64-bit integer.
    const Case cases[] = {
        {"2147483647", true},   {"-2147483648", true}, {"2147483648", false},
        {"-2147483649", false}, {"1e10", false},       {"9223372036854775807", false},
    };
    for (const Case& c : cases) {
        // Each value goes through an update and an insert, as separate calls, so both ways of
        // writing a column are held to the range.
        const auto update = client.execute("update Employee set Num=" + c.value + " where CardId='C1'");
        const auto insert =
            client.execute("insert into SignLog(CardId,number,MeetingId,shopno) values('C1'," + c.value + ",0,'01')");
        for (const auto* reply : {&update, &insert}) {
            if (c.fits) {
                EXPECT_EQ(reply->error().code(), 0) << c.value << ": " << reply->error().text();
            } else {
                EXPECT_NE(reply->error().text().find(kIntOverflow), std::string::npos)
                    << c.value << ": " << reply->error().text();
            }
        }
    }
    // Only the two fitting values left a SignLog row. Num still holds the second of them, so the
    // four refused updates after it changed nothing.
    EXPECT_EQ(client.scalar("select count(*) from SignLog"), "2");
    EXPECT_EQ(client.scalar("select Num from Employee where CardId='C1'"), "-2147483648");
}

TEST_P(ColumnLimits, TextLongerThanItsColumnIsRefusedNamingTableAndColumn) {
    // Widths count characters, Chinese ones included.
    run("insert into Department(DepId,DepName,PY,Password) values('09','" + repeat("类", 40) + "','','')");
    // Exactly 20 characters fill GiftCode, here written as N'...' literals; the update below tries
    // 21.
    run("insert into ExchangGift(GiftCode,GiftName,Point,Number,ShopNo) values(N'" + repeat("码", 20) +
        "',N'礼品',1,1,'01')");

    // One character more than the 40 accepted above.
    const std::string dep =
        refusal("insert into Department(DepId,DepName,PY,Password) values('10','" + repeat("类", 41) + "','','')");
    EXPECT_NE(dep.find("String or binary data would be truncated"), std::string::npos) << dep;
    EXPECT_NE(dep.find("'Department'"), std::string::npos) << dep;
    EXPECT_NE(dep.find("'DepName'"), std::string::npos) << dep;

    const std::string gift = refusal("update ExchangGift set GiftCode=N'" + repeat("码", 21) + "'");
    EXPECT_NE(gift.find("'ExchangGift'"), std::string::npos) << gift;
    EXPECT_NE(gift.find("'GiftCode'"), std::string::npos) << gift;

    EXPECT_EQ(client.scalar("select count(*) from Department where DepId='10'"), "0");
    // The refused update must leave the full 20-character code in place.
    EXPECT_EQ(client.scalar("select GiftCode from ExchangGift"), repeat("码", 20));
}

TEST_P(ColumnLimits, RecordWritesAreHeldToTheSameLimits) {
    grpc::ClientContext ctx;
    mw::RecordRequest req;
    req.set_session(client.session());
    req.set_table("Employee");
    req.set_condition("CardId='C1'");
    auto* name = req.mutable_parcel()->add_goods();
    name->set_name("Name");
    // 51 characters are too long for Name, while the Point value below is fine. Point must still
    // read 0 afterwards, which shows that the record is refused as a whole.
    name->mutable_value()->set_text(repeat("名", 51));
    auto* point = req.mutable_parcel()->add_goods();
    point->set_name("Point");
    point->mutable_value()->set_integer(5);
    mw::ExecuteReply reply;
    ASSERT_TRUE(client.stub().UpdateRecord(&ctx, req, &reply).ok());
    EXPECT_NE(reply.error().text().find("'Name'"), std::string::npos) << reply.error().text();
    EXPECT_EQ(client.scalar("select Name from Employee where CardId='C1'"), "会员");
    EXPECT_EQ(client.scalar("select Point from Employee where CardId='C1'"), "0");
}

TEST_P(ColumnLimits, CustomFieldColumnsKeepTheirWidthUntilDropped) {
    run("Alter Table Employee Add 爱好 Varchar(50)");
    run("update Employee set 爱好='" + repeat("好", 50) + "' where CardId='C1'");
    const std::string refused = refusal("update Employee set 爱好='" + repeat("好", 51) + "' where CardId='C1'");
    EXPECT_NE(refused.find("'爱好'"), std::string::npos) << refused;
    // The column is dropped and added again under the same name, so nothing left over from the
    // first one may get in the way. The new column starts out null for the one employee.
    run("Alter Table Employee Drop Column 爱好");
    run("Alter Table Employee Add 爱好 Varchar(50)");
    EXPECT_EQ(client.scalar("select count(*) from Employee where 爱好 is null"), "1");
}

INSTANTIATE_TEST_SUITE_P(Backends, ColumnLimits, kBothBackends, backendName);

// A database written before the limits existed gets them when the server opens it.
TEST(ColumnLimitsOnOpen, AnOlderDatabaseIsBroughtUpToTheLimits) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("quorvel-limits-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The braces end this connection's life before the file is opened a second time.
        auto cHeld = server::openConnection({dir / "old.db"});
        server::Connection& c = *cHeld;
        server::ensureSchema(c, 1);
        c.execute("Alter Table Employee Add 爱好 Varchar(50)");
        // As an older server left it: the same tables, no limits on them.
        std::vector<std::string> triggers;
        // The names are collected before any drop, so that sqlite_master is not changed while it
        // is being read.
        server::Statement list(c, "SELECT name FROM sqlite_master WHERE type='trigger'");
        while (list.step()) triggers.push_back(list.text(0));
        // With no trigger to drop, the rest would not show that opening the file puts limits back.
        ASSERT_FALSE(triggers.empty());
        server::Connection::SecretAccess serverOwn(c);  // the password table's triggers too
        for (const auto& t : triggers) c.exec("DROP TRIGGER \"" + t + "\"");
        c.execute("insert into Employee(CardId,Point) values('C1',2147483647)");
        // The update goes one past the int range and must pass, which proves that the limits are
        // really gone.
        EXPECT_NO_THROW(c.execute("update Employee set Point=Point+1"));
        // Back to the largest int, so the stored value is in range at the next opening and adding
        // 1 is again the first step too far.
        c.execute("update Employee set Point=2147483647");
    }
    {
        auto cHeld = server::openConnection({dir / "old.db"});
        server::Connection& c = *cHeld;
        // The tables exist already, so this call has to add the limits to them as they stand.
        server::ensureSchema(c, 1);
        EXPECT_THROW(c.execute("update Employee set Point=Point+1"), server::CallError);
        // The column added at run time must get its width of 50 back as well, although its
        // triggers were dropped.
        EXPECT_THROW(c.execute("update Employee set 爱好='" + repeat("好", 51) + "'"), server::CallError);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvel::testing
