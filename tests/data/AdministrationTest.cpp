/*
 * Exercises account administration, password calls and database backup and restore over a
 * signed-on session with a test server. Both helper objects send their calls over the fixture's
 * connection, so once the server ends that session their calls are refused. Account and password
 * changes are judged from outside, by signing on afresh with a second connection, and restored
 * data by counting rows through db_. A refused call returns false or a telling outcome, and
 * LastError() then holds the server's code.
 */
#include <gtest/gtest.h>

#include "ServerSession.h"
#include "data/RemoteBackup.h"
#include "data/UserManage.h"
#include "middleware.pb.h"

namespace mw = quorvel::mw;

namespace {

class AdministrationTest : public ServerSession {
protected:
    // The base fixture goes first, as both helpers are then pointed at its connection_ and share
    // that one session.
    void SetUp() override {
        ServerSession::SetUp();
        users_.UserConn = &connection_;
        backup_.UserConn = &connection_;
    }

    // Signs on with a throwaway connection carrying the test account's usual settings, so the
    // outcome shows the account as the server holds it now and connection_'s own session stays as
    // it is. Connect()'s result is dropped because lastOutcome() tells more than success or
    // failure.
    ConnectOutcome SignOnAgain() {
        TUserConnection again;
        PointAt(again, server_);
        again.Connect();
        return again.lastOutcome();
    }

    TUserManage users_;
    TRemoteBackup backup_;
};

TEST_F(AdministrationTest, AccountsDecideWhoMaySignOn) {
    // The account exists already, so adding it a second time is refused by the database, not
    // treated as an update.
    EXPECT_FALSE(users_.AddUser(TestServer::kAccount, "again", "", 0, "", ""));
    EXPECT_EQ(users_.LastError().code, mw::SQL_FAILED);
    EXPECT_TRUE(users_.UpdateUser(TestServer::kAccount, "Desk admin", "", 1, "attr", "the first operator"))
        << users_.LastError().text.toStdString();
    // An unknown account is reported as a failure; it does not pass quietly as an update that
    // touched no rows.
    EXPECT_FALSE(users_.UpdateUser("nobody", "x", "", 0, "", ""));

    // A second administrator removes the first one's account and gives it back.
    Expect(db_.ExecuteCommand("insert into Operator(OperatorId,OperatorName,OperatorPassword,RoleId,DepartId,Rights) "
                              "values('boss','店长','','00','00','1')"),
           "second administrator");
    ASSERT_TRUE(users_.AddUser("boss", "boss", "", 0, "", "")) << users_.LastError().text.toStdString();
    ASSERT_TRUE(users_.SetPassword("boss", "boss-pw")) << users_.LastError().text.toStdString();
    TUserConnection boss;
    PointAt(boss, server_);
    boss.UserId = "boss";
    boss.UserPassword = "boss-pw";
    ASSERT_TRUE(boss.Connect()) << boss.lastMessage().toStdString();
    TUserManage bossUsers;
    bossUsers.UserConn = &boss;

    // The removal has to come from boss: it ends the session users_ works on, which could then not
    // add the account back.
    ASSERT_TRUE(bossUsers.RemoveUser(TestServer::kAccount)) << bossUsers.LastError().text.toStdString();
    EXPECT_EQ(SignOnAgain(), ConnectOutcome::UnknownAccount);
    // The removed account's own session ended with it.
    EXPECT_FALSE(users_.UpdateUser("boss", "boss", "", 0, "", ""));
    // The boss account does exist, so the refusal can only come from the ended session, and the
    // code says so.
    EXPECT_EQ(users_.LastError().code, mw::NO_SESSION);
    ASSERT_TRUE(bossUsers.AddUser(TestServer::kAccount, "back", "", 0, "", ""))
        << bossUsers.LastError().text.toStdString();
    EXPECT_EQ(SignOnAgain(), ConnectOutcome::Connected);
}

// The desk's password calls turn the server's answers into outcomes the windows can tell apart.
TEST_F(AdministrationTest, PasswordCallsReportWhatTheServerSaid) {
    using Change = TUserManage::PasswordChange;
    // The refused change is tried first, while kPassword is still the stored password, so the
    // sign-on after it can prove that nothing moved.
    EXPECT_EQ(users_.ChangePassword("not-it", "next"), Change::WrongOldPassword);
    EXPECT_EQ(SignOnAgain(), ConnectOutcome::Connected);  // nothing changed
    EXPECT_EQ(users_.ChangePassword(TestServer::kPassword, "next"), Change::Changed);
    // SignOnAgain still presents kPassword, which is now the old one; WrongPassword shows that the
    // change reached the server.
    EXPECT_EQ(SignOnAgain(), ConnectOutcome::WrongPassword);

    EXPECT_FALSE(users_.SetPassword("nobody", "x"));
    // SetPassword asks for no old password, so it can bring kPassword back without knowing what
    // replaced it.
    ASSERT_TRUE(users_.SetPassword(TestServer::kAccount, TestServer::kPassword))
        << users_.LastError().text.toStdString();
    EXPECT_EQ(SignOnAgain(), ConnectOutcome::Connected);
}

TEST_F(AdministrationTest, RestoreBringsBackTheBackedUpData) {
    // The backup is taken while Employee is empty. The row inserted afterwards is what the restore
    // has to take away again: 0 rows, then 1, then 0.
    ASSERT_TRUE(backup_.BackupDatabase("", "before.db")) << backup_.LastError().text.toStdString();
    Expect(db_.ExecuteCommand("insert into Employee(CardId, Name) values('R1', 'after the backup')"), "insert");
    ASSERT_TRUE(backup_.RestoreDatabase("", "before.db")) << backup_.LastError().text.toStdString();
    EXPECT_EQ(Scalar("select count(*) from Employee").toInt(), 0);

    EXPECT_FALSE(backup_.RestoreDatabase("", "no-such-backup.db"));
    EXPECT_EQ(backup_.LastError().code, mw::IO_FAILED);
}

// The desk's file dialogs pick a folder on the desk's machine; the server keeps
// backups in its own backup folder under the chosen file name.
TEST_F(AdministrationTest, BackupsChosenInAFileDialogLandInTheServersBackupFolder) {
    const auto deskFolder = server_.scratchDir() / "desk" / "backups";
    // A full path on the desk's side, as a file dialog returns it. The test does not create
    // deskFolder, so its absence later shows that the path was not used as it stands.
    const QString chosen = QString::fromStdString((deskFolder / "zq2024_05_01_13_45_10.bak").string());
    ASSERT_TRUE(backup_.BackupDatabase("Quorvel", chosen)) << backup_.LastError().text.toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(server_.dataDir() / "backup" / "zq2024_05_01_13_45_10.bak"));
    EXPECT_FALSE(std::filesystem::exists(deskFolder));

    Expect(db_.ExecuteCommand("insert into Employee(CardId, Name) values('R1', 'after the backup')"), "insert");
    // Restoring takes the same full path and has to arrive at the same file name in the server's
    // folder.
    ASSERT_TRUE(backup_.RestoreDatabase("Quorvel", chosen)) << backup_.LastError().text.toStdString();
    EXPECT_EQ(Scalar("select count(*) from Employee").toInt(), 0);

    // Two dots name a folder and no file, so the request itself is refused, unlike a missing
    // backup, which gives IO_FAILED.
    EXPECT_FALSE(backup_.BackupDatabase("Quorvel", ".."));
    EXPECT_EQ(backup_.LastError().code, mw::BAD_REQUEST);
}

}  // namespace
