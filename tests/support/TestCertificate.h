#pragma once
// A throwaway self-signed certificate for 127.0.0.1, made for one test only.
#include <QProcess>
#include <QString>

// Writes DIR/cert.pem and DIR/key.pem; false when openssl could not make them.
inline bool MakeTestCertificate(const QString& dir) {
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", dir + "/key.pem",
                              "-out", dir + "/cert.pem"});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}
