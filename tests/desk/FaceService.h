/*
 * Gathers each connection's bytes until the headers and the announced body are complete, records
 * the request and then writes the configured answer. It runs in the event loop of the thread that
 * made it, so a caller waiting for the answer has to keep that loop going. Set status, answer and
 * silent before the request.
 */
#pragma once
#include <QHash>
#include <QMultiMap>
#include <QTcpServer>
#include <QTcpSocket>

// A face service on an ephemeral local port: remembers each request and gives
// the configured answer, or none at all when silent.
class FaceService : public QTcpServer {
public:
    struct Request {
        QString method;
        QString path;
        QMultiMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    FaceService() {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QString url() const { return QString("http://127.0.0.1:%1").arg(serverPort()); }

    int status = 200;
    QByteArray answer = R"({"errorcode":0,"errormsg":"OK"})";
    bool silent = false;
    QList<Request> requests;

private:
    void read(QTcpSocket* socket) {
        // A request may arrive in several pieces, so the bytes add up per socket until it is
        // whole.
        QByteArray& data = pending_[socket];
        data += socket->readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request request;
        const QList<QByteArray> lines = data.left(end).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // The 4 skips the break that ends the headers: with end at 100 and a length of 20, 124
        // bytes are needed.
        if (data.size() < end + 4 + length) return;
        request.body = data.mid(end + 4, length);
        requests << request;
        // data refers to the entry removed here and must not be used after this.
        pending_.remove(socket);
        if (silent) return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                      QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
        socket->disconnectFromHost();
    }

    QHash<QTcpSocket*, QByteArray> pending_;
};
