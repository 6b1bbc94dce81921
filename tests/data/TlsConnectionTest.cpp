// A server that speaks TLS: desks that trust its certificate sign on, plain ones do not.
#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

#include "ServerSession.h"

namespace {

// A throwaway self-signed certificate for 127.0.0.1, made for this test only.
bool MakeCertificate(const QString& dir) {
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", dir + "/key.pem",
                              "-out", dir + "/cert.pem"});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

TEST(TlsConnection, OnlyDesksSpeakingTlsSignOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(MakeCertificate(dir.path())) << "openssl could not make a certificate";
    TestServer server((dir.path() + "/cert.pem").toStdString(), (dir.path() + "/key.pem").toStdString());

    TUserConnection secure;
    PointAt(secure, server);
    secure.Security = {true, dir.path() + "/cert.pem"};
    EXPECT_TRUE(secure.Connect()) << secure.lastMessage().toStdString();
    TDBAccessor db;
    db.UserConn = &secure;
    QVariant operators;
    EXPECT_TRUE(db.ReadSimpleResult("select count(*) from Operator", operators));
    EXPECT_EQ(operators.toInt(), 1);

    TUserConnection plain;
    PointAt(plain, server);
    EXPECT_FALSE(plain.Connect());
    EXPECT_EQ(plain.lastOutcome(), ConnectOutcome::Unreachable);

    // A certificate the desk does not trust is refused as well.
    TUserConnection untrusting;
    PointAt(untrusting, server);
    untrusting.Security = {true, {}};
    EXPECT_FALSE(untrusting.Connect());
}

}  // namespace
