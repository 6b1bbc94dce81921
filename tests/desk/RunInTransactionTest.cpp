// A write and its audit row taken together, against the real server: whichever step
// fails, on the server or before it, everything is rolled back and the failure is
// the one reported.
#include "DeskFixture.h"

#include "data/DbAccessor.h"
#include "data/RunInTransaction.h"

namespace {

const TCallError kRefusedHere{TCallError::BadArgument, QStringLiteral("refused on this side")};
constexpr int kServersCode = -1000;

class Transaction : public DeskTest {
protected:
    void SetUp() override { ASSERT_TRUE(startDesk()); }

    QStringList titles() { return read("select Title from Meeting order by ID"); }
};

TEST_F(Transaction, EveryFailingStepRollsBackAndIsReportedAsItsOwn) {
    TDBAccessor& dba = mainWindow.dba;
    const auto insert = [&](const QString& title) {
        return Outcome(dba, dba.ExecuteCommand("insert into Meeting(Title) values('" + title + "')"));
    };
    struct Case {
        const char* what;
        std::function<TCallError()> steps;
        int expectedCode;  // 0: committed; kServersCode: whatever code the server gave
    };
    const Case cases[] = {
        {"a check on this side fails after a write succeeded",
         [&]() -> TCallError {
             const TCallError written = insert("first");
             return written.ok() ? kRefusedHere : written;
         },
         TCallError::BadArgument},
        {"the server refuses the second statement",
         [&]() -> TCallError {
             const TCallError written = insert("second");
             return written.ok() ? Outcome(dba, dba.ExecuteCommand("insert into NoSuchTable(x) values(1)")) : written;
         },
         kServersCode},
        {"every step succeeds", [&] { return insert("third"); }, 0},
    };
    const QStringList before = titles();
    for (const Case& c : cases) {
        const TCallError outcome = RunInTransaction(dba, c.steps);
        if (c.expectedCode == kServersCode)
            EXPECT_GT(outcome.code, 0) << c.what << ": the server's own error code";
        else
            EXPECT_EQ(outcome.code, c.expectedCode) << c.what;
        if (c.expectedCode == TCallError::BadArgument) EXPECT_EQ(outcome.text, kRefusedHere.text) << c.what;
    }
    EXPECT_EQ(titles(), before + QStringList{"third"});
}

}  // namespace
