// Accounts, backup and restore, on each backend.
#include "ServerFixture.h"

#include <grpcpp/grpcpp.h>

#include <fstream>

namespace quorvel::testing {
namespace {

// Checks who may sign on and manage accounts, and what backup and restore accept, change and
// refuse. The fixture's client plays the administrator, and clerk() supplies a second desk whose
// role must be turned away. The backup tests work from both sides: they call the server and also
// look at its backup folder on disk. Each refusal is followed by a look at the data or files that
// it must have left alone.
class Administration : public ServerTestOnEachBackend {
protected:
    // A clerk of role 02 with password "pw".
    std::unique_ptr<WireClient> clerk() {
        run("insert into Operator(OperatorId,OperatorName,OperatorPassword,RoleId,DepartId,Rights) "
            "values('clerk','前台','','02','01','1')");
        // The row above is inserted with an empty password, so the password is set by a call of
        // its own before the clerk signs on.
        EXPECT_EQ(client.setPassword("clerk", "pw").error().code(), 0);
        // The sign-on depends on this account: once RemoveUser has taken it away, the same name
        // and password get UNKNOWN_ACCOUNT.
        EXPECT_EQ(client.userCall(&mw::Task::Stub::AddUser, "clerk").error().code(), 0);
        auto desk = std::make_unique<WireClient>(server.address(), server.taskPort());
        desk->signOn("clerk", "pw", server.transferKey());
        return desk;
    }
};

TEST_P(Administration, AccountsDecideWhoSignsOn) {
    auto desk = clerk();
    EXPECT_EQ(client.userCall(&mw::Task::Stub::AddUser, "clerk").error().code(), mw::SQL_FAILED);  // exists already
    EXPECT_EQ(client.userCall(&mw::Task::Stub::UpdateUser, "clerk").error().code(), 0);
    // An update does not create a missing account; it fails with the same code as adding one
    // twice.
    EXPECT_EQ(client.userCall(&mw::Task::Stub::UpdateUser, "nobody").error().code(), mw::SQL_FAILED);
    // Only the administrator role manages accounts.
    EXPECT_EQ(desk->userCall(&mw::Task::Stub::AddUser, "other").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(desk->userCall(&mw::Task::Stub::RemoveUser, "zq001").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(client.userCall(&mw::Task::Stub::RemoveUser, "clerk").error().code(), 0);
    EXPECT_EQ(client.connect("clerk", "pw", server.transferKey()).outcome(), mw::UNKNOWN_ACCOUNT);
}

TEST_P(Administration, RestoreGivesBackWhatBackupWrote) {
    run("insert into Employee(CardId,Name,Photo) values('B1','备份前',NULL)");
    run("Alter Table Employee Add Hobby Varchar(50)");
    // Hobby is a column added at run time, so the restore has to bring back the changed table
    // layout as well as the rows.
    run("update Employee set Hobby='chess'");
    auto other = secondDesk();  // another desk stays connected throughout
    ASSERT_EQ(client.backupCall(&mw::Task::Stub::BackupDatabase, "before.bak").error().code(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(server.dataDir() / "backup" / "before.bak"));

    // The data now differs from the backup in both directions: B1 is gone and B2 is new. A restore
    // that only added rows would leave both.
    run("delete from Employee");
    run("insert into Employee(CardId,Name) values('B2','备份后')");
    const auto restored = client.backupCall(&mw::Task::Stub::RestoreDatabase, "before.bak");
    ASSERT_EQ(restored.error().code(), 0) << restored.error().text();
    // Read through the desk that was connected before the backup, so an open session must see the
    // restored data without signing on again.
    EXPECT_EQ(column(other->read("select CardId,Hobby from Employee order by Id").dataset()),
              (std::vector<std::string>{"B1"}));
    EXPECT_EQ(other->scalar("select Hobby from Employee"), "chess");
    // An earlier backup may be written over.
    EXPECT_EQ(client.backupCall(&mw::Task::Stub::BackupDatabase, "before.bak").error().code(), 0);
}

TEST_P(Administration, RestoreRefusesWhatIsNoBackup) {
    run("insert into Employee(CardId,Name) values('K1','留着')");
    const std::string junkText = "not a database at all, just some text";
    const auto junk = server.dataDir() / "backup" / "junk.bak";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the server is asked to read it. It creates no folders, so the backup folder has to
    // exist by now.
    std::ofstream(junk) << junkText;
    EXPECT_EQ(client.backupCall(&mw::Task::Stub::RestoreDatabase, "junk.bak").error().code(), mw::IO_FAILED);
    const auto missing = client.backupCall(&mw::Task::Stub::RestoreDatabase, "missing.bak");
    EXPECT_EQ(missing.error().code(), mw::IO_FAILED);
    // The error text must not give away where the server keeps its data.
    EXPECT_EQ(missing.error().text().find(server.dataDir().string()), std::string::npos) << missing.error().text();
    // A file that is no backup is never written over.
    EXPECT_EQ(client.backupCall(&mw::Task::Stub::BackupDatabase, "junk.bak").error().code(), mw::IO_FAILED);
    // Compares the whole content, since the refused backup must not have cut the file short or
    // written into it.
    std::ifstream in(junk);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junkText);
    auto desk = clerk();
    EXPECT_EQ(desk->backupCall(&mw::Task::Stub::BackupDatabase, "clerk.bak").error().code(), mw::NOT_ALLOWED);
    EXPECT_EQ(client.scalar("select Name from Employee where CardId='K1'"), "留着");
}

TEST_P(Administration, BackupsAreNamedByAFileNameInTheBackupFolder) {
    run("insert into Employee(CardId,Name) values('K1','留着')");
    const auto elsewhere = server.scratchDir() / "elsewhere.bak";
    ASSERT_EQ(client.backupCall(&mw::Task::Stub::BackupDatabase, "sound.bak").error().code(), 0);
    // A real backup is placed outside the folder, so that a refused restore cannot be put down to
    // bad content.
    std::filesystem::copy_file(server.dataDir() / "backup" / "sound.bak", elsewhere);
    // A backup that followed the path would replace this file; its size is compared again at the
    // end.
    const auto sizeBefore = std::filesystem::file_size(elsewhere);
    // Whether the file exists outside the backup folder makes no difference to the answer.
    const std::string names[] = {"../quorvel.db",
                                 "../../elsewhere.bak",
                                 elsewhere.string(),
                                 (server.scratchDir() / "missing.bak").string(),
                                 "sub/x.bak",
                                 "..",
                                 ".",
                                 "..bak",
                                 "sound.bak.part",
                                 std::string("x\0.bak", 6),
                                 "/proc/no/such/dir/x.bak"};
    // Keeps the first reply's text, which the replies to all 11 names, for backup and restore
    // alike, must equal. The text can therefore neither repeat the name nor hint at what was
    // found. The name with a zero byte is built with its length, 6, or it would shrink to "x".
    std::string firstText;
    for (const auto& name : names) {
        for (auto method : {&mw::Task::Stub::BackupDatabase, &mw::Task::Stub::RestoreDatabase}) {
            const auto reply = client.backupCall(method, name);
            EXPECT_EQ(reply.error().code(), mw::BAD_REQUEST) << name;
            if (firstText.empty()) firstText = reply.error().text();
            EXPECT_EQ(reply.error().text(), firstText) << name;
        }
    }
    EXPECT_NE(firstText.find("file name"), std::string::npos) << firstText;
    EXPECT_EQ(std::filesystem::file_size(elsewhere), sizeBefore);
    // The name "sub/x.bak" must be refused before any folder is created for it.
    EXPECT_FALSE(std::filesystem::exists(server.dataDir() / "backup" / "sub"));
    EXPECT_EQ(client.scalar("select Name from Employee where CardId='K1'"), "留着");
}

INSTANTIATE_TEST_SUITE_P(Backends, Administration, kBothBackends, backendName);

}  // namespace
}  // namespace quorvel::testing
