// A small HTTP server for tests: a QTcpServer on 127.0.0.1 (a free port) in a
// thread of its own, so that a client blocking the test's thread is still
// answered. It serves the files of one folder to GET requests, with a known
// length or in chunks, answers 404 for anything else, and counts the
// requests it received. Proxy settings of the environment are cleared, so
// that clients in the process connect directly. The process needs a Qt
// application object (the server's thread runs an event loop).
#ifndef OVX_TESTS_LOOPBACKHTTPSERVER_H
#define OVX_TESTS_LOOPBACKHTTPSERVER_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <future>

namespace ovxtest {

class LoopbackHttpServer : public QThread {
public:
    enum class Length { Known, Chunked };

    explicit LoopbackHttpServer(const QString& folder, Length length = Length::Known)
        : folder_(QDir(folder).absolutePath()), length_(length) {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        std::future<quint16> listening = port_.get_future();
        start();
        portNumber_ = listening.get();
    }
    ~LoopbackHttpServer() override {
        quit();
        wait();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return portNumber_; }
    // "http://127.0.0.1:<port>/" followed by the path.
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/").arg(portNumber_) + path;
    }
    int requests() const { return requests_.load(); }

protected:
    void run() override {
        QTcpServer server;
        const bool ok = server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
        port_.set_value(ok ? server.serverPort() : 0);
        if (ok) exec();
    }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray line = request.left(request.indexOf("\r\n"));
        pending_.remove(socket);
        ++requests_;
        const QList<QByteArray> parts = line.split(' ');
        QByteArray body;
        bool found = false;
        if (parts.size() >= 2 && parts[0] == "GET" && parts[1].startsWith('/') && !parts[1].contains("..")) {
            QFile file(folder_ + QString::fromUtf8(QByteArray::fromPercentEncoding(parts[1])));
            found = file.open(QIODevice::ReadOnly);
            if (found) body = file.readAll();
        }
        QByteArray answer = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        answer += "Content-Type: application/xml\r\nConnection: close\r\n";
        if (length_ == Length::Chunked) {
            answer += "Transfer-Encoding: chunked\r\n\r\n";
            for (qsizetype at = 0; at < body.size(); at += 1000) {
                const QByteArray piece = body.mid(at, 1000);
                answer += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            answer += "0\r\n\r\n";
        } else {
            answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        }
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QString folder_;
    Length length_;
    std::promise<quint16> port_;
    quint16 portNumber_ = 0;
    std::atomic<int> requests_{0};
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace ovxtest

#endif
