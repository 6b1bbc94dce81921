// A server that speaks TLS: desks that trust its certificate sign on, plain ones do not.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "ServerSession.h"
#include "TestCertificate.h"

namespace {

TEST(TlsConnection, OnlyDesksSpeakingTlsSignOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(MakeTestCertificate(dir.path())) << "openssl could not make a certificate";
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
