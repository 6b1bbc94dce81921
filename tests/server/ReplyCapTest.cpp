// Replies are capped at 64 MB. A read whose reply would pass the cap is refused
// with an error that says so, and the session goes on; block reads keep every
// block under the cap, so they work for results of any size.
#include "ServerFixture.h"

#include <grpcpp/grpcpp.h>

namespace quorvel::testing {
namespace {

constexpr int kCapBytes = 64 * 1024 * 1024;
constexpr int kBlobBytes = 64 * 1024;
// Rows of kBlobBytes whose whole result lies just under and just over the cap.
constexpr int kRowsUnderCap = 1023;
// At 65,536 bytes a row, 1024 rows hold 67,108,864 blob bytes, exactly kCapBytes, so the row
// numbers and the message framing push the reply over. 1023 rows leave 65,536 bytes for that
// overhead, about 64 a row.
constexpr int kRowsOverCap = 1024;

int64_t blobBytes(const mw::Dataset& ds) {
    int64_t bytes = 0;
    for (const auto& row : ds.rows()) bytes += static_cast<int64_t>(row.values(1).blob().size());
    return bytes;
}

class ReplyCapTest : public ServerTestOnEachBackend {
protected:
    // A blob of `bytes` zero bytes, made by the database itself.
    std::string zeros(int bytes) const {
        const std::string n = std::to_string(bytes);
        // PostgreSQL's hex form takes two digits a byte: '00' repeated n times gives 2n digits,
        // which decode to n bytes.
        return onPostgres() ? "decode(repeat('00', " + n + "), 'hex')" : "zeroblob(" + n + ")";
    }

    // Rows (i, a blob of `bytes` zero bytes) for i from 1 to rows.
    std::string blobRows(int rows, int bytes) const {
        // The recursion adds i+1 while i is below rows, so the last number is rows itself: for 3
        // it yields 1, 2, 3. The first row comes from the plain select 1, so rows must be at least
        // 1 for the count to hold.
        return "with n(i) as (select 1 union all select i+1 from n where i<" + std::to_string(rows) + ") select i, " +
               zeros(bytes) + " as b from n";
    }

    // The refusal names the cap, and the session takes the next call as usual.
    void expectRefused(const mw::Error& error, const std::string& what) {
        EXPECT_NE(error.code(), 0) << what;
        EXPECT_NE(error.text().find("larger than 64 MB"), std::string::npos) << what << ": " << error.text();
        // A fresh query answered on the same session shows that the refusal did not end it.
        EXPECT_EQ(client.scalar("select 7"), "7") << what;
    }

    mw::ValueReply readSimpleResult(const std::string& sql) {
        grpc::ClientContext ctx;
        mw::SqlRequest req;
        req.set_session(client.session());
        req.set_sql(sql);
        mw::ValueReply reply;
        const grpc::Status status = client.stub().ReadSimpleResult(&ctx, req, &reply);
        // A refusal has to arrive in the reply's own error field. A failed gRPC status is thrown
        // instead, so it fails the test and cannot pass for the expected refusal.
        if (!status.ok()) throw std::runtime_error("ReadSimpleResult: " + status.error_message());
        return reply;
    }

    mw::DatasetsReply readDatasets(const std::vector<std::string>& selects) {
        grpc::ClientContext ctx;
        mw::MultiSqlRequest req;
        req.set_session(client.session());
        for (const auto& sql : selects) req.add_sql(sql);
        mw::DatasetsReply reply;
        const grpc::Status status = client.stub().ReadDatasets(&ctx, req, &reply);
        if (!status.ok()) throw std::runtime_error("ReadDatasets: " + status.error_message());
        return reply;
    }

    mw::ExecuteReply executeForValue(const std::string& sql) {
        grpc::ClientContext ctx;
        mw::ExecuteRequest req;
        req.set_session(client.session());
        req.set_sql(sql);
        req.set_want_value(true);
        mw::ExecuteReply reply;
        const grpc::Status status = client.stub().ExecuteSql(&ctx, req, &reply);
        if (!status.ok()) throw std::runtime_error("ExecuteSql: " + status.error_message());
        return reply;
    }

    mw::ExistsReply checkValueExists(const std::string& sql) {
        grpc::ClientContext ctx;
        mw::SqlRequest req;
        req.set_session(client.session());
        req.set_sql(sql);
        mw::ExistsReply reply;
        const grpc::Status status = client.stub().CheckValueExists(&ctx, req, &reply);
        if (!status.ok()) throw std::runtime_error("CheckValueExists: " + status.error_message());
        return reply;
    }
};

TEST_P(ReplyCapTest, WholeReadJustUnderTheCapArrivesAndJustOverIsRefused) {
    const auto under = client.read(blobRows(kRowsUnderCap, kBlobBytes));
    ASSERT_EQ(under.error().code(), 0) << under.error().text();
    EXPECT_EQ(under.dataset().rows_size(), kRowsUnderCap);
    EXPECT_EQ(blobBytes(under.dataset()), int64_t{kRowsUnderCap} * kBlobBytes);

    expectRefused(client.read(blobRows(kRowsOverCap, kBlobBytes)).error(), "rows over the cap");
    // Here a single value passes the cap by 1024 bytes, so the limit has to hold for one value
    // too, not only for a sum over rows.
    expectRefused(client.read("select " + zeros(kCapBytes + 1024)).error(), "one value over the cap");
}

TEST_P(ReplyCapTest, ReadsInOneCallAreHeldToTheCapTogether) {
    // 1023 / 2 + 10 is 521 rows, or 34,144,256 blob bytes, which fits the cap. Two of them make
    // 68,288,512, which is over 67,108,864.
    const std::string half = blobRows(kRowsUnderCap / 2 + 10, kBlobBytes);
    const auto one = readDatasets({half, "select 1"});
    ASSERT_EQ(one.error().code(), 0) << one.error().text();
    ASSERT_EQ(one.datasets_size(), 2);
    EXPECT_EQ(one.datasets(0).rows_size(), kRowsUnderCap / 2 + 10);

    // Each half passes alone; both together would pass the cap.
    const auto both = readDatasets({half, half});
    expectRefused(both.error(), "two reads over the cap together");
    // The first dataset would have fitted, yet it is not sent: a refused reply carries no partial
    // result.
    EXPECT_EQ(both.datasets_size(), 0);
}

TEST_P(ReplyCapTest, PagesOverTheCapAreRefusedAndSmallerPagesOfTheSameResultArrive) {
    const std::string select = blobRows(kRowsOverCap + 100, kBlobBytes);
    expectRefused(client.page(select, 1, kRowsOverCap + 100).error(), "page over the cap");

    // Pages count from 1, so page 3 of 500 skips 1000 of the 1124 rows and holds the last 124,
    // numbered 1001 to 1124. At 64 kB each they take 7.75 MB. The page's rows are in the second
    // result.
    const auto page = client.page(select, 3, 500);
    ASSERT_EQ(page.error().code(), 0) << page.error().text();
    ASSERT_EQ(page.results_size(), 2);
    const auto ids = column(page.results(1));
    ASSERT_EQ(ids.size(), 124u);
    EXPECT_EQ(ids.front(), "1001");
    EXPECT_EQ(ids.back(), "1124");
}

TEST_P(ReplyCapTest, FirstValueReadsTakeTheFirstRowOfAnyResultButNoValueOverTheCap) {
    // A result far over the cap whose first value is small.
    const std::string large = blobRows(2 * kRowsOverCap, kBlobBytes);
    const auto simple = readSimpleResult(large);
    ASSERT_EQ(simple.error().code(), 0) << simple.error().text();
    EXPECT_EQ(WireClient::text(simple.value()), "1");
    const auto executed = executeForValue(large);
    ASSERT_EQ(executed.error().code(), 0) << executed.error().text();
    EXPECT_EQ(WireClient::text(executed.value()), "1");
    const auto exists = checkValueExists(large);
    ASSERT_EQ(exists.error().code(), 0) << exists.error().text();
    EXPECT_TRUE(exists.exists());

    const std::string huge = "select " + zeros(kCapBytes + 1024);
    expectRefused(readSimpleResult(huge).error(), "ReadSimpleResult of one value over the cap");
    expectRefused(executeForValue(huge).error(), "ExecuteSql of one value over the cap");
}

TEST_P(ReplyCapTest, BlockReadsDeliverResultsOfAnySizeInBlocksUnderTheCap) {
    struct Case {
        const char* what;
        int rows;
        int bytes;
    };
    // In the first case 50 rows of 64 kB make a little over 3 MB a block. In the second, 40 rows
    // of 2 MB total 80 MB and would fit one block by row count, so a block has to be closed early:
    // 32 rows already hold 64 MB of blobs, which leaves at most 31.
    const Case cases[] = {
        {"many rows, blocks of 50 far under the cap", 2 * kRowsOverCap, kBlobBytes},
        {"large rows, 50 of which pass the cap", 40, 2 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        const auto blocks = client.readInBlocks(blobRows(c.rows, c.bytes), 50);
        // Runs on across the blocks, so the first column must read 1, 2, 3 and so on to the end: a
        // lost, repeated or misplaced row shows up here.
        int rows = 0;
        int64_t bytes = 0;
        for (const auto& block : blocks) {
            ASSERT_EQ(block.error().code(), 0) << c.what << ": " << block.error().text();
            // ByteSizeLong is the serialized size of the whole message, with row numbers and
            // framing, not just the blobs.
            EXPECT_LE(block.ByteSizeLong(), size_t{kCapBytes}) << c.what;
            EXPECT_LE(block.dataset().rows_size(), 50) << c.what;
            for (const auto& row : block.dataset().rows())
                EXPECT_EQ(WireClient::text(row.values(0)), std::to_string(++rows)) << c.what;
            bytes += blobBytes(block.dataset());
        }
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(bytes, int64_t{c.rows} * c.bytes) << c.what;
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.front().dataset().fields_size(), 2) << c.what;
    }

    // Only a row that alone passes the cap cannot travel.
    const auto refused = client.readInBlocks("select " + zeros(kCapBytes + 1024), 50);
    ASSERT_FALSE(refused.empty());
    expectRefused(refused.back().error(), "a row over the cap");
}

INSTANTIATE_TEST_SUITE_P(Backends, ReplyCapTest, kBothBackends, backendName);

}  // namespace
}  // namespace quorvel::testing
