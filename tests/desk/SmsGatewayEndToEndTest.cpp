// The SMS window through the real libwinsms, loaded by name beside the program, against
// the test server's reference gateway: what the gateway spooled is what the window
// sent, and the SMS log holds exactly the batches the gateway accepted.
#include "DeskFixture.h"
#include "ReferenceSmsGateway.h"

#include "app/UGlobalvar.h"
#include "core/SmsAccounts.h"
#include "platform/SmsGateway.h"
#include "reminders/SmsMass.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>

namespace {

using quorvel::testing::spooledBatches;

// Sends from the window through the library to a gateway inside the test server, then compares
// three independent records: the spooled batches, the rows of SmsLog and the remaining balance.
// SetUp gives the gateway an account with money, points the library at the server, starts the desk
// and hands it the same credentials. A case then changes one thing, such as the password, the
// balance or the text, before it sends. The three records must agree, since a batch is charged,
// spooled and logged only if it was accepted.
constexpr const char* kAccount = "shop-01";
// The blank and the quotes make sure that the password survives the whole way to the gateway
// unaltered.
constexpr const char* kPassword = "gw pass 'one'";

class SmsWindow : public TfrmSmsMass {
public:
    SmsWindow() : TfrmSmsMass(nullptr) {
        // The pauses of a send are set to 0 so that lists of 250 numbers run without waiting.
        lineDelayMs = 0;
        rowDelayMs = 0;
    }
};

// The start value needs long long, because 13800000000 does not fit into 32 bits; adding i to it
// stays in the wider type.
std::vector<std::string> Numbers(int n, long long first = 13800000000) {
    std::vector<std::string> numbers;
    for (int i = 0; i < n; ++i) numbers.push_back(std::to_string(first + i));
    return numbers;
}

// The newline form is what the window's list takes, the comma form is how a batch appears in the
// log.
QString Joined(const std::vector<std::string>& numbers, char separator) {
    QStringList all;
    for (const auto& number : numbers) all << QString::fromStdString(number);
    return all.join(QChar(separator));
}

class SmsGatewayEndToEnd : public DeskTest {
protected:
    SmsGatewayEndToEnd() : DeskTest([](quorvel::server::ServerOptions& options) { options.smsGateway = true; }) {}

    void SetUp() override {
        // Amounts are in hundredths: 10000 is the "100.00" that the balance query returns.
        setBalanceFen(10000);
        // The address holds the server's web port, so it is put together from the running server,
        // and before anything uses the library.
        quorvel::testing::useSmsGateway(server.scratchDir() / "winsms.ini",
                                        "http://127.0.0.1:" + std::to_string(server.webPort()) + "/sms/");
        ASSERT_TRUE(startDesk());
        UGlobalvar::SmsSerialNumber = kAccount;
        UGlobalvar::SmsPassword = kPassword;
        // Whatever the start-up showed is dropped, so that texts() holds the messages of the send
        // alone.
        messages.shown.clear();
        // The desk finds its library beside itself, not in the working directory.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        w = std::make_unique<SmsWindow>();
        w->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The working directory and the environment belong to the whole process; both are put back
        // so that later cases do not inherit them.
        QDir::setCurrent(startDir);
        ::unsetenv("WINSMS_CONFIG");
    }

    void setBalanceFen(int64_t fen) { quorvel::server::SmsAccounts(server.dataDir()).set(kAccount, kPassword, fen, 1); }

    void sendFreeList(const std::vector<std::string>& numbers, const QString& content) {
        w->mmoMobilelist->setPlainText(Joined(numbers, '\n'));
        w->mmoContent->setPlainText(content);
        w->btn1Click();
    }

    // The balance the desk reads through the library.
    std::optional<QString> balance(const QString& password = kPassword) {
        // Cleared first, so that a text found afterwards belongs to this call and not to an
        // earlier one.
        balanceError.clear();
        return ProgramSmsGateway().Remoney(kAccount, password, balanceError);
    }

    QStringList logged() { return read("select Mobile,Content,Num from SmsLog order by Id"); }

    // Initialised when the fixture is constructed, which is before SetUp changes the directory.
    const QString startDir = QDir::currentPath();
    QString balanceError;
    std::unique_ptr<SmsWindow> w;
};

TEST_F(SmsGatewayEndToEnd, TwoHundredFiftyNumbersAreSpooledAsBatchesOf100_100And50AndEachIsLogged) {
    const auto numbers = Numbers(250);
    sendFreeList(numbers, "周六活动，欢迎光临");

    const auto batches = spooledBatches(server.dataDir());
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].numbers, std::vector<std::string>(numbers.begin(), numbers.begin() + 100));
    EXPECT_EQ(batches[1].numbers, std::vector<std::string>(numbers.begin() + 100, numbers.begin() + 200));
    EXPECT_EQ(batches[2].numbers, std::vector<std::string>(numbers.begin() + 200, numbers.end()));
    for (const auto& batch : batches) {
        EXPECT_EQ(batch.message, "周六活动，欢迎光临");
        EXPECT_NE(batch.text.find("account: shop-01\n"), std::string::npos) << batch.text;
    }
    EXPECT_EQ(logged(), (QStringList{Joined({numbers.begin(), numbers.begin() + 100}, ',') + "|周六活动，欢迎光临|100",
                                     Joined({numbers.begin() + 100, numbers.begin() + 200}, ',') + "|周六活动，欢迎光临|100",
                                     Joined({numbers.begin() + 200, numbers.end()}, ',') + "|周六活动，欢迎光临|50"}));
    EXPECT_EQ(texts(), std::vector<QString>{"短信提交成功，请查询短信发送记录！"});
    EXPECT_EQ(balance(), "75.00");  // 100.00 less 250 messages at 0.10
}

TEST_F(SmsGatewayEndToEnd, AWrongPasswordIsRefusedAndNothingIsLoggedOrSpooled) {
    // Only the desk's copy changes; the gateway still expects kPassword.
    UGlobalvar::SmsPassword = "gw pass 'two'";
    sendFreeList(Numbers(3), "hi");
    EXPECT_EQ(logged(), QStringList{});
    EXPECT_TRUE(spooledBatches(server.dataDir()).empty());
    // The window's final words are the same whatever the gateway said: the log is where it shows.
    EXPECT_EQ(texts(), std::vector<QString>{"短信提交成功，请查询短信发送记录！"});

    // A refused query gives no value and leaves the gateway's own words in balanceError. The query
    // with the right password then shows the full 100.00, so the refused send cost nothing.
    EXPECT_EQ(balance("gw pass 'two'"), std::nullopt);
    EXPECT_EQ(balanceError, "-101/账号或密码错误");
    EXPECT_EQ(balance(), "100.00");
}

TEST_F(SmsGatewayEndToEnd, ABalanceRunningOutMidSendKeepsTheBatchesBeforeItAndNoneAfter) {
    // The last 50 numbers meet an empty account and are refused as a batch, so neither the spool
    // nor the log has a third entry.
    setBalanceFen(2000);  // 200 messages: the first two batches of 100
    const auto numbers = Numbers(250);
    sendFreeList(numbers, "hi");

    const auto batches = spooledBatches(server.dataDir());
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].numbers, std::vector<std::string>(numbers.begin() + 100, numbers.begin() + 200));
    EXPECT_EQ(logged(), (QStringList{Joined({numbers.begin(), numbers.begin() + 100}, ',') + "|hi|100",
                                     Joined({numbers.begin() + 100, numbers.begin() + 200}, ',') + "|hi|100"}));
    // The balance may be used up to exactly zero: 200 messages at 0.10 take all of the 20.00.
    EXPECT_EQ(balance(), "0.00");
}

TEST_F(SmsGatewayEndToEnd, PlaceholdersAreSpooledAsOneMessagePerMember) {
    sql("insert into Department(DepId,DepName,PY,Password) values('02','黄金会员','hjhy','')");
    // The rows are inserted out of card order, while the messages are expected in it. A03 has a
    // mobile number with an unknown prefix and gets none, and the quotes in the fourth row must
    // reach the text and the log intact.
    sql("insert into Employee(CardId,Name,Mobile,DepId,LevelID,ShopNo) values "
        "('A02','乙二','13800000002',2,1,'00'),('A01','甲一','13800000001',2,1,'01'),"
        "('A03','丙三','12800000003',2,1,'00'),('Q''1','O''Brien','13900000009',2,1,'00')");
    // The window was already shown in SetUp, before this category existed, so its list has to be
    // filled again.
    w->FillCbbMeeting();
    w->cbbMeeting->setCurrentIndex(w->cbbMeeting->findText("黄金会员"));
    w->cbbMeetingChange();
    w->mmoContent2->setPlainText("尊敬的{Name}（卡号{CardId}）您好");
    w->btn3Click();

    // Each number is paired with the text of its own batch, so a mix-up of names between members
    // would show.
    std::vector<std::string> spooled;
    for (const auto& batch : spooledBatches(server.dataDir()))
        for (const auto& number : batch.numbers) spooled.push_back(number + "|" + batch.message);
    EXPECT_EQ(spooled, (std::vector<std::string>{"13800000001|尊敬的甲一（卡号A01）您好",
                                                 "13800000002|尊敬的乙二（卡号A02）您好",
                                                 "13900000009|尊敬的O'Brien（卡号Q'1）您好"}));
    EXPECT_EQ(logged(), (QStringList{"13800000001|尊敬的甲一（卡号A01）您好|1", "13800000002|尊敬的乙二（卡号A02）您好|1",
                                     "13900000009|尊敬的O'Brien（卡号Q'1）您好|1"}));
    // Three messages at 0.10 each, taken from 100.00.
    EXPECT_EQ(balance(), "99.70");
}

}  // namespace
