// The update check at start and the updater, against a real server's web port, with
// packages published by the project's own scripts and a key pair made by them.
#include "DeskFixture.h"
#include "PartialHttpServer.h"
#include "TestFiles.h"
#include "app/UpdateCheck.h"
#include "app/UpdateForm.h"
#include "fuzz/ZipParts.h"

#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>

#include <optional>

namespace {

using quorvel::fuzz::UnixFile;
using quorvel::fuzz::ZipUnixFiles;

// Asked after a failed attempt, whichever of the checks below failed: Ok tries again, Cancel gives
// up.
const QString kDamaged = QStringLiteral("对不起，文件损坏，请重试？");

// The first line of a script's error output, for a failing test's message.
QString RunScript(const QString& script, const QStringList& arguments) {
    QProcess process;
    process.start("bash", QStringList{QStringLiteral(QUORVEL_SCRIPTS_DIR "/") + script} + arguments);
    // A bash that could not be started ends here too, since waitForFinished() returns false for
    // it.
    if (!process.waitForFinished(60000)) return script + " did not finish";
    // Callers take an empty string as success and print the text otherwise.
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError());
}

// Every file under root with its bytes: what "nothing was replaced" compares.
QMap<QString, QByteArray> Snapshot(const QString& root) {
    // Keys are paths relative to root, subfolders included, so equal snapshots mean the same files
    // with the same bytes. Modes and empty folders do not count.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), FileBytes(path));
    }
    return files;
}

// A publisher: a key pair made by the key script, in a folder of its own.
class Publisher {
public:
    // A constructor cannot stop a test with ASSERT, so the script's outcome is kept in error for
    // the test to look at first.
    Publisher() { error = RunScript("make-update-key.sh", {privateKey(), publicKeyFile()}); }
    QString privateKey() const { return dir_.filePath("keys/update.pem"); }
    QString publicKeyFile() const { return dir_.filePath("keys/update.pub.pem"); }
    QByteArray publicKey() const { return FileBytes(publicKeyFile()); }

    // Signs a package made otherwise into out, as version.
    QString publishPackage(const QByteArray& zip, const QString& version, const QString& out) const {
        // made.zip is overwritten at each call. What a desk reads lands in out: Update.ini and a
        // package named for its version, such as Quorvel-1.2.0.0.zip.
        const QString package = dir_.filePath("made.zip");
        WriteFile(package, zip);
        return RunScript("make-update-package.sh",
                         {"--key", privateKey(), "--out", out, "--package", package, "--version", version});
    }

    // Empty when the key pair was made. It is set in the constructor's body, where dir_ already
    // exists although it is declared later.
    QString error;

private:
    QTemporaryDir dir_;
};

// Joins both ends of an update. The publisher's script writes into updateDir, which the test
// server offers under /update/ on its web port; the desk downloads from there, checks against the
// publisher's public key and installs into programDir. Each test gets a fresh key pair and a
// program folder with old files in it.
class Update : public DeskTest {
protected:
    Update() {
        updateDir = QString::fromStdString((server.dataDir() / "update").string());
        QDir().mkpath(updateDir);
        // A folder of its own, so what lands beside it shows.
        programDir = dir.filePath("desk");
        mainWindow.s_DefaultDir = programDir + "/";
        mainWindow.s_UpdateUrl = QStringLiteral("http://127.0.0.1:%1/update/Update.ini").arg(server.webPort());
        // This key decides which signatures pass: a package signed with another publisher's key is
        // refused further down.
        mainWindow.updatePublicKey = publisher.publicKey();
        // The old contents differ from what the packages bring, so a replaced file shows by its
        // bytes.
        WriteFile(programDir + "/QuorvelDesk", "old desk", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteFile(programDir + "/QuorvelDesk.old", "older desk");
        WriteFile(programDir + "/libwinsms.so", "old library");
    }

    ~Update() override {
        // A finished update asked the application to quit; only a new exec() clears
        // that for the tests that run after this one.
        if (!mainWindow.shutdown) return;
        // Queued before exec(), because the loop opened next has nothing else to end it; the timer
        // fires as soon as that loop runs.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void writeUpdateIni(const QByteArray& contents) { WriteFile(updateDir + "/Update.ini", contents); }
    // Changes one line after publishing and leaves the rest as the script wrote it. (?m) lets ^
    // match at the start of each line, and the pattern stops before \r or \n, so line ends
    // survive. A key that is not in the file changes nothing.
    void rewriteUpdateIni(const QString& key, const QString& value) {
        QString ini = QString::fromUtf8(FileBytes(updateDir + "/Update.ini"));
        ini.replace(QRegularExpression("(?m)^" + key + "=[^\r\n]*"), key + "=" + value);
        writeUpdateIni(ini.toUtf8());
    }

    // The desk hears that 1.2 is out and the operator answers the question.
    void offerUpdate() { mainWindow.UpdateFound(true, *TFileVersion::parse("1.2")); }

    // Members are built before the constructor's body runs, so the public key can be read there.
    Publisher publisher;
    QString updateDir;
    QString programDir;
};

// The question shows the version in its four-number form, so "1.2" is offered as 1.2.0.0.
const QString kQuestion = QStringLiteral("检测到Velmora会员积分签到管理软件有新版本: 1.2.0.0\n是否升级？");

// The new desk a package brings: started after the update, it leaves a mark.
const QByteArray kNewDesk = "#!/bin/sh\necho started > \"$(dirname \"$0\")/restarted\"\n";

TEST_F(Update, AGoodPackageFromABuildInstallsKeepsOldFilesAndRestartsTheDesk) {
    ASSERT_TRUE(publisher.error.isEmpty()) << publisher.error.toStdString();
    // A build folder as the package script reads it: its version and its programs.
    QTemporaryDir build;
    // With --build the version comes from this file, where publishPackage passes it as --version.
    WriteFile(build.filePath("CMakeCache.txt"), "CMAKE_PROJECT_VERSION:STATIC=1.2.0.0\n");
    WriteFile(build.filePath("bin/QuorvelDesk"), kNewDesk,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    WriteFile(build.filePath("bin/libwinsms.so"), "new library");
    const QString made = RunScript("make-update-package.sh",
                                   {"--key", publisher.privateKey(), "--out", updateDir, "--build", build.path()});
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();

    // One answer is enough, because an update that succeeds asks nothing after the first question.
    messages.answers = {Messages::Answer::Ok};
    // The question, the download, the checks and the install are over when this returns, so the
    // folder can be examined straight away. Only the restarted desk has to be waited for.
    offerUpdate();

    ASSERT_GE(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kQuestion);
    EXPECT_EQ(messages.shown[0].buttons, Messages::Buttons::YesNo);
    // A second text would be a failure message, so the last one is printed.
    EXPECT_EQ(texts().size(), 1u) << texts().back().toStdString();
    EXPECT_EQ(FileBytes(programDir + "/QuorvelDesk"), kNewDesk);
    EXPECT_TRUE(QFileInfo(programDir + "/QuorvelDesk").isExecutable());
    EXPECT_EQ(FileBytes(programDir + "/QuorvelDesk.old"), "old desk");
    EXPECT_EQ(FileBytes(programDir + "/libwinsms.so"), "new library");
    EXPECT_EQ(FileBytes(programDir + "/libwinsms.so.old"), "old library");
    // From here on the application has been asked to quit; the fixture's destructor clears that.
    EXPECT_TRUE(mainWindow.shutdown);
    // The new desk was started from the program's folder.
    const QDeadlineTimer deadline(30000);
    while (!QFile::exists(programDir + "/restarted") && !deadline.hasExpired()) QThread::msleep(20);
    // The new desk is a process of its own, so its mark may come late. If it has not come within
    // 30 seconds, the wait ends and this comparison fails.
    EXPECT_EQ(FileBytes(programDir + "/restarted"), "started\n");
    // Names with a leading dot are listed only with QDir::Hidden; without that flag this check
    // would pass whatever was left behind.
    EXPECT_TRUE(QDir(programDir).entryList({".update-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(Update, APackageThatFailsAnyCheckIsRefusedAndReplacesNothing) {
    ASSERT_TRUE(publisher.error.isEmpty()) << publisher.error.toStdString();
    const QByteArray good = ZipUnixFiles({{"QuorvelDesk", kNewDesk, 0100755}, {"libwinsms.so", "new", 0100644}});
    // Published with the right key further down, so the name of its second entry is the one reason
    // to refuse it.
    const QByteArray leaving =
        ZipUnixFiles({{"QuorvelDesk", kNewDesk, 0100755}, {"../x", "outside the program's folder", 0100644}});
    // Sends half of the good package and then drops the connection.
    PartialHttpServer cut(good, PartialHttpServer::AfterHalf::HangUp);
    Publisher stranger;

    const struct {
        const char* name;
        std::function<void()> publish;
    } cases[] = {
        {"a hash that is not the package's",
         [&] {
             ASSERT_TRUE(publisher.publishPackage(good, "1.2.0.0", updateDir).isEmpty());
             // 64 characters of hex are the length of a SHA-256, so the value is refused because
             // it differs and not for its form.
             rewriteUpdateIni("SHA256", QString(64, 'a'));
         }},
        {"the signature of another key",
         [&] { ASSERT_TRUE(stranger.publishPackage(good, "1.2.0.0", updateDir).isEmpty()); }},
        {"a signature made for another version",
         [&] {
             // Package and signature belong together here; only the version in Update.ini is
             // changed afterwards. The refusal shows that the signature covers the version as well
             // as the package, so an older package cannot be passed off as 1.2.
             ASSERT_TRUE(publisher.publishPackage(good, "1.1.0.0", updateDir).isEmpty());
             rewriteUpdateIni("Version", "1.2.0.0");
         }},
        {"an entry named ../x",
         [&] { ASSERT_TRUE(publisher.publishPackage(leaving, "1.2.0.0", updateDir).isEmpty()); }},
        {"a download cut short",
         [&] {
             ASSERT_TRUE(publisher.publishPackage(good, "1.2.0.0", updateDir).isEmpty());
             // The hash and signature in Update.ini still describe the whole package; only the
             // place it is fetched from changes.
             rewriteUpdateIni("Download", cut.url("Quorvel-1.2.0.0.zip").toString());
         }},
        {"a package that is not there",
         [&] {
             ASSERT_TRUE(publisher.publishPackage(good, "1.2.0.0", updateDir).isEmpty());
             // Update.ini still names the package, so the updater gets as far as the download
             // before it finds nothing there.
             QFile::remove(updateDir + "/Quorvel-1.2.0.0.zip");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT that fails inside the lambda leaves only the lambda: the failure is recorded,
        // but the loop goes on with this case.
        c.publish();
        const auto before = Snapshot(programDir);
        // Cleared so that texts() holds this case's messages and not those of the cases before.
        messages.shown.clear();
        // Yes to the update, Yes to trying again, then No.
        messages.answers = {Messages::Answer::Ok, Messages::Answer::Ok, Messages::Answer::Cancel};
        offerUpdate();
        // Three answers, three texts: the question, then one failure message for each of the two
        // attempts.
        EXPECT_EQ(texts(), (std::vector<QString>{kQuestion, kDamaged, kDamaged}));
        EXPECT_EQ(Snapshot(programDir), before);
        // "../x" seen from the program's folder is x in the temporary folder that holds it.
        EXPECT_FALSE(QFile::exists(dir.filePath("x")));
        EXPECT_FALSE(mainWindow.shutdown);
    }
    // Two attempts made two requests: trying again starts a new download instead of settling for
    // the half that had arrived.
    EXPECT_EQ(cut.requests(), 2);
}

TEST_F(Update, CancellingMidDownloadReplacesNothing) {
    ASSERT_TRUE(publisher.error.isEmpty()) << publisher.error.toStdString();
    const QByteArray good = ZipUnixFiles({{"QuorvelDesk", kNewDesk, 0100755}, {"libwinsms.so", "new", 0100644}});
    ASSERT_TRUE(publisher.publishPackage(good, "1.2.0.0", updateDir).isEmpty());
    // Sends half of the package and then keeps the connection open, so the download neither
    // finishes nor fails by itself.
    PartialHttpServer stalls(good, PartialHttpServer::AfterHalf::Hold);
    rewriteUpdateIni("Download", stalls.url("Quorvel-1.2.0.0.zip").toString());
    const auto before = Snapshot(programDir);
    // The server has sent half the package and holds the line: the download is under way.
    whenShown<TfrmUpdate>([&stalls](TfrmUpdate& update) {
        // Events are processed while waiting, because a plain sleep would hold up the thread the
        // form runs on. The deadline keeps a request that never comes from hanging the run.
        const QDeadlineTimer deadline(30000);
        while (stalls.requests() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(update.lblVersion->text(), "Ver. 1.2.0.0");
        EXPECT_EQ(update.lblStatus->text(), QStringLiteral("正在下载升级包…"));
        update.btnCancel->click();
    });
    // The answer and the handler for the form are both in place before offerUpdate(), which does
    // not return until the update is over.
    messages.answers = {Messages::Answer::Ok};
    offerUpdate();
    // Cancelling is not a failure, so the offer to try again does not follow.
    EXPECT_EQ(texts(), std::vector<QString>{kQuestion});
    EXPECT_EQ(Snapshot(programDir), before);
    EXPECT_FALSE(mainWindow.shutdown);
}

// The check itself: what the server's update-info file says, against the desk's version.
TEST_F(Update, TheCheckReportsAVersionOnlyWhenOneCanBeRead) {
    // Listening and closing again finds a port that was free a moment ago, so a connection to it
    // should be refused and stand for a server that is down.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString down = QStringLiteral("http://127.0.0.1:%1/update/Update.ini").arg(closed.serverPort());
    closed.close();
    const QString here = mainWindow.s_UpdateUrl;
    const QString missing = QStringLiteral("http://127.0.0.1:%1/update/None.ini").arg(server.webPort());
    const TFileVersion current{1, 1, 9, 9};

    const struct {
        const char* name;
        QStringList urls;
        QByteArray ini;
        std::optional<std::pair<bool, QString>> heard;  // newer and the version, or silence
    } cases[] = {
        {"1.2 is newer than 1.1.9.9", {here}, "[Quorvel]\r\nVersion=1.2\r\n", std::pair{true, QString("1.2.0.0")}},
        {"the same version", {here}, "[Quorvel]\nVersion=1.1.9.9\n", std::pair{false, QString("1.1.9.9")}},
        {"an older version", {here}, "[Quorvel]\nVersion=1.1.9.8\n", std::pair{false, QString("1.1.9.8")}},
        {"numbers compared as numbers", {here}, "[Quorvel]\nVersion=1.1.10\n", std::pair{true, QString("1.1.10.0")}},
        {"a section named in capitals", {here}, "[QUORVEL]\nVersion=1.0\n", std::pair{false, QString("1.0.0.0")}},
        {"the second url when the first is down",
         {down, here},
         "[Quorvel]\nVersion=2\n",
         std::pair{true, QString("2.0.0.0")}},
        {"the server down", {down}, "[Quorvel]\nVersion=2\n", std::nullopt},
        {"no such file", {missing}, "[Quorvel]\nVersion=2\n", std::nullopt},
        {"no such section", {here}, "[Other]\nVersion=2\n", std::nullopt},
        {"no version", {here}, "[Quorvel]\nDownload=q.zip\n", std::nullopt},
        {"a version that is no number", {here}, "[Quorvel]\nVersion=1.x\n", std::nullopt},
        {"five numbers", {here}, "[Quorvel]\nVersion=1.2.3.4.5\n", std::nullopt},
        {"a number past 16 bits", {here}, "[Quorvel]\nVersion=65536\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeUpdateIni(c.ini);
        // Stays empty unless the callback runs, which keeps silence apart from hearing that
        // nothing is newer.
        std::optional<std::pair<bool, QString>> heard;
        TUpdateCheck check;
        QObject context;
        check.CheckUpdate(c.urls, "Quorvel", current, &context, [&](bool newer, const TFileVersion& found) {
            heard = std::pair{newer, found.toString()};
        });
        while (check.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more round after running() has turned false, so that a callback still in the queue
        // is delivered before silence is judged.
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(Update, ACheckStillRunningIgnoresANewOneAndEndsWithTheDesk) {
    PartialHttpServer stalls("[Quorvel]\nVersion=9\n", PartialHttpServer::AfterHalf::Hold);
    // The real server offers a readable version, so the second check below would raise the count
    // if it were not ignored.
    writeUpdateIni("[Quorvel]\nVersion=9\n");
    // Declared outside the block, because the callbacks refer to it and it is read after the check
    // is gone.
    int heard = 0;
    QObject context;
    {
        TUpdateCheck check;
        check.CheckUpdate({stalls.url("Update.ini").toString()}, "Quorvel", {}, &context,
                          [&](bool, const TFileVersion&) { ++heard; });
        check.CheckUpdate({mainWindow.s_UpdateUrl}, "Quorvel", {}, &context,
                          [&](bool, const TFileVersion&) { ++heard; });
        const QDeadlineTimer deadline(30000);
        while (stalls.requests() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Makes sure that the request is still open when the block ends, so the check is destroyed
        // in the middle of it.
        EXPECT_TRUE(check.running());
    }
    // A callback left in the queue by the destroyed check would run here and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
}

// At start the question may come while the sign-on dialog is still open.
TEST_F(Update, TheStartAsksOverTheSignOnDialog) {
    writeSettings();
    // Puts the test server's web port into the desk's settings. In this test the check is started
    // by FormCreate() and not by offerUpdate().
    ProfileFile(dir.filePath("tovra.ini")).writeInteger("System", "Web Port", server.webPort());
    writeUpdateIni("[Quorvel]\r\nVersion=1.2\r\n");
    // Lower than the 1.2 on offer, so the check has something to ask about.
    mainWindow.ownVersion = {1, 1, 9, 9};
    messages.answers = {Messages::Answer::Cancel};
    whenShown<TLoginForm>([this](TLoginForm& login) {
        const QDeadlineTimer deadline(30000);
        // The sign-on dialog stays open until the question has been recorded; only then is it
        // cancelled, which makes FormCreate() return false.
        while (messages.shown.empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        login.btnCancelClick();
    });
    EXPECT_FALSE(mainWindow.FormCreate());
    EXPECT_EQ(texts(), std::vector<QString>{kQuestion});
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("确认"));
}

TEST_F(Update, TheSameVersionAsksNothing) {
    writeSettings();
    ProfileFile(dir.filePath("tovra.ini")).writeInteger("System", "Web Port", server.webPort());
    writeUpdateIni("[Quorvel]\r\nVersion=1.1.9.9\r\n");
    mainWindow.ownVersion = {1, 1, 9, 9};
    signOnWith("test-pass");
    ASSERT_TRUE(mainWindow.FormCreate());
    while (mainWindow.updateCheck.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Delivers a result that is still queued, so that the absence of a question is judged after
    // the check has really been heard.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
