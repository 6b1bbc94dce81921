/*
 * Checks what is sent to the face service when a person is added or removed, and how its answers
 * are sorted into Ok, Refused and Unreadable. The requests go over real HTTP to a FaceService on a
 * local port, whose requests list then shows the exact path, headers and body. The fixture sets
 * the app id and signature in UGlobalvar and the service's URL in main before the first post. A
 * separate fixture checks that the URL comes from the settings file when the main window starts.
 */
#include "DeskFixture.h"
#include "FaceService.h"
#include "app/Main.h"
#include "app/UGlobalvar.h"
#include "members/FaceRequests.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

class FaceRequests : public ::testing::Test {
protected:
    FaceRequests() : main(dir.path()) {
        UGlobalvar::appid = "10001";
        UGlobalvar::youtusignature = "c2lnbmF0dXJl+/==";
        main.s_DatabaseId = "Quorvel";
        main.s_FaceApiUrl = service.url();
    }

    // Declared before main, which is built from its path: members are initialised in this order.
    QTemporaryDir dir;
    TfrmMain main;
    FaceService service;
};

TEST_F(FaceRequests, NewPersonPostsTheMembersInOrderWithTheThreeHeaders) {
    // Bytes whose Base64 holds '+' and '/' and runs well past a line of 76.
    QByteArray picture;
    // The first six bits of 0xfb are 62, which Base64 writes as '+'; the 300 bytes become 400
    // characters.
    for (int i = 0; i < 300; ++i) picture += char(0xfb + i % 5);
    const QString image = QString::fromLatin1(picture.toBase64());
    ASSERT_TRUE(image.contains('+') && image.contains('/') && image.size() > 76);

    EXPECT_EQ(PostNewPerson(main, " C001 ", picture), FaceAnswer::Ok);
    ASSERT_EQ(service.requests.size(), 1);
    const auto& request = service.requests.first();
    const QByteArray body =
        R"({"app_id":"10001","group_ids":["Quorvel"],"person_id":"C001","image":")" + image.toLatin1() + R"("})";
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/youtu/api/newperson");
    EXPECT_EQ(request.body, body);
    // Comparing the whole value list also fails if a header is sent twice.
    EXPECT_EQ(request.headers.values("authorization"), QList<QByteArray>{"c2lnbmF0dXJl+/=="});
    EXPECT_EQ(request.headers.values("host"), QList<QByteArray>{"127.0.0.1"});
    EXPECT_EQ(request.headers.values("content-length"), QList<QByteArray>{QByteArray::number(body.size())});
}

TEST_F(FaceRequests, DelPersonPostsAppAndPerson) {
    main.s_FaceApiUrl = service.url() + "/";  // a base URL written with its slash
    EXPECT_EQ(PostDelPerson(main, "C001"), FaceAnswer::Ok);
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_EQ(service.requests.first().path, "/youtu/api/delperson");
    EXPECT_EQ(service.requests.first().body, R"({"app_id":"10001","person_id":"C001"})");
}

TEST_F(FaceRequests, QuotesInACardNumberStayInsideTheValue) {
    // Put into the body unescaped, this value would close its string early; parsed back, it must
    // be unchanged and have added no third member.
    EXPECT_EQ(PostDelPerson(main, R"(A"1\","x":")"), FaceAnswer::Ok);
    ASSERT_EQ(service.requests.size(), 1);
    const QJsonDocument sent = QJsonDocument::fromJson(service.requests.first().body);
    ASSERT_TRUE(sent.isObject());
    EXPECT_EQ(sent.object().value("person_id").toString(), R"(A"1\","x":")");
    EXPECT_EQ(sent.object().keys(), (QStringList{"app_id", "person_id"}));
}

TEST_F(FaceRequests, AnswersAreReadByTheirErrormsg) {
    struct Case {
        int status;
        QByteArray answer;
        FaceAnswer expected;
    };
    // Only the exact text OK counts: lower case or a missing errormsg is Refused, while a body
    // that is not a JSON object, or an error status, is Unreadable whatever it says.
    const Case cases[] = {
        {200, R"({"errormsg":"OK","person_id":"C001"})", FaceAnswer::Ok},
        {200, R"({"errorcode":-1301,"errormsg":"ERROR_PERSON_EXISTED"})", FaceAnswer::Refused},
        {200, R"({"errormsg":"ok"})", FaceAnswer::Refused},
        {200, R"({"errorcode":0})", FaceAnswer::Refused},
        {200, "<html>busy</html>", FaceAnswer::Unreadable},
        {200, "", FaceAnswer::Unreadable},
        {200, R"(["OK"])", FaceAnswer::Unreadable},
        {500, R"({"errormsg":"OK"})", FaceAnswer::Unreadable},  // an error status is a failed request
        {401, R"({"errormsg":"OK"})", FaceAnswer::Unreadable},
    };
    for (const auto& c : cases) {
        service.status = c.status;
        service.answer = c.answer;
        EXPECT_EQ(PostNewPerson(main, "C001", "jpeg"), c.expected) << c.status << " " << c.answer.constData();
        EXPECT_EQ(PostDelPerson(main, "C001"), c.expected) << c.status << " " << c.answer.constData();
    }
}

TEST_F(FaceRequests, NoAnswerInTimeOrNoServiceIsAFailure) {
    service.silent = true;
    main.s_HttpTimeoutMs = 300;
    EXPECT_EQ(PostNewPerson(main, "C001", "jpeg"), FaceAnswer::Unreadable);
    EXPECT_EQ(service.requests.size(), 1);  // it did arrive; the answer never came

    // Taken before close(), since a server that no longer listens reports port 0.
    const quint16 port = service.serverPort();
    service.close();
    main.s_FaceApiUrl = QString("http://127.0.0.1:%1").arg(port);
    EXPECT_EQ(PostDelPerson(main, "C001"), FaceAnswer::Unreadable);
}

class FaceServiceSetting : public DeskTest {};

TEST_F(FaceServiceSetting, ReadAtStartUp) {
    writeSettings();
    // Has to be in the file before FormCreate(), which reads it.
    ProfileFile(dir.filePath("tovra.ini")).writeString("System", "Face API URL", "http://10.0.0.5:8080");
    signOnWith("test-pass");
    ASSERT_TRUE(mainWindow.FormCreate());
    EXPECT_EQ(mainWindow.s_FaceApiUrl, "http://10.0.0.5:8080");
}

}  // namespace
