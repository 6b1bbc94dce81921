#pragma once
// An HTTP server on the test's own thread that announces a whole file but sends only
// its first half, then either hangs up (a download cut short) or holds the line (a
// download that stalls).
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class PartialHttpServer {
public:
    enum class AfterHalf { HangUp, Hold };

    PartialHttpServer(QByteArray file, AfterHalf after) : file_(std::move(file)), after_(after) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(*socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path));
    }
    int requests() const { return requests_; }

private:
    void Answer(QTcpSocket& socket) {
        QByteArray& request = pending_[&socket];
        request += socket.readAll();
        if (!request.contains("\r\n\r\n")) return;
        pending_.remove(&socket);
        ++requests_;
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                     QByteArray::number(file_.size()) + "\r\n\r\n" + file_.left(file_.size() / 2));
        socket.flush();
        if (after_ == AfterHalf::HangUp) socket.disconnectFromHost();
    }

    QByteArray file_;
    AfterHalf after_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
    int requests_ = 0;
};
