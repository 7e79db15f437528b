/*
 * Lets the first start of the program take a file lock and listen on a local socket, while later
 * starts send it their arguments. startOrHandOver tries the lock and the sending in turn until one
 * settles the matter or time runs out. A message is a 32-bit size followed by a serialized string
 * list, and the receiver replies with one byte of value 1 after passing the list on. Listening
 * needs the lock, so acquire comes before listen.
 */
#include "SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {
// Largest accepted message: argument lists are short.
constexpr qint64 kMaxMessage = 1 << 20;
}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    folder_ = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder_.isEmpty() || !QDir(folder_).exists()) {
        folder_ = QDir::tempPath() + QStringLiteral("/Orvel3D-") + QString::number(getuid());
        const QByteArray f = QFile::encodeName(folder_);
        mkdir(f.constData(), 0700);
        // mkdir also fails when the folder is already there, so this check decides: lstat does not
        // follow a symbolic link, and the entry must be a directory owned by this user. Otherwise
        // folder_ is emptied, acquire lets the program run alone and listen refuses.
        struct stat st {};
        if (lstat(f.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) folder_.clear();
        else chmod(f.constData(), 0700);
    }
}

SingleInstance::~SingleInstance() {
    stopListening();
    // Closing the descriptor gives up the lock, after the socket is gone.
    if (lockFd_ >= 0) close(lockFd_);
}

void SingleInstance::stopListening() {
    if (server_ == nullptr) return;
    server_->close();
    delete server_;
    server_ = nullptr;
}

QString SingleInstance::lockPath() const { return folder_ + QStringLiteral("/Orvel3D.app.lock"); }
QString SingleInstance::socketPath() const { return folder_ + QStringLiteral("/Orvel3D.app"); }

// The kernel drops the lock when the process ends, even by a crash, so a leftover lock file does
// not block the next start. The answer is false just when flock fails; a file that cannot be
// opened lets the program run without the lock.
bool SingleInstance::acquire() {
    if (folder_.isEmpty()) return true;  // nowhere to coordinate: run alone
    if (lockFd_ >= 0) return true;
    const QByteArray path = QFile::encodeName(lockPath());
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool SingleInstance::listen() {
    // Without the lock, removing the socket below could cut off a running first instance.
    if (folder_.isEmpty() || lockFd_ < 0) return false;
    QLocalServer::removeServer(socketPath());  // stale socket of a run that ended badly
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return server_->listen(socketPath());
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("done").toBool()) return;
            if (socket->bytesAvailable() > kMaxMessage) {
                socket->abort();
                return;
            }
            QDataStream in(socket);
            in.setVersion(QDataStream::Qt_6_0);
            // The bytes may come in pieces. With a size of 100 and 60 bytes there, the rollback
            // puts the four size bytes back and the next readyRead starts over from them.
            in.startTransaction();
            quint32 size = 0;
            in >> size;
            if (in.status() != QDataStream::Ok) {
                in.rollbackTransaction();
                return;
            }
            if (size > kMaxMessage) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < static_cast<qint64>(size)) {
                in.rollbackTransaction();
                return;
            }
            const QByteArray payload = socket->read(size);
            in.commitTransaction();
            socket->setProperty("done", true);
            QDataStream body(payload);
            body.setVersion(QDataStream::Qt_6_0);
            QStringList arguments;
            body >> arguments;
            if (body.status() != QDataStream::Ok || !body.atEnd() || arguments.isEmpty()) {
                socket->abort();  // malformed: dropped
                return;
            }
            emit messageReceived(arguments);
            // Sent after the signal, so directly connected slots have run by the time the sender
            // reads its confirmation.
            socket->write("\x01", 1);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

SingleInstance::Delivery SingleInstance::sendMessage(const QStringList& arguments, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) {
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? Delivery::NotListening
                   : Delivery::NoAnswer;
    }
    QByteArray payload;
    {
        QDataStream body(&payload, QIODevice::WriteOnly);
        body.setVersion(QDataStream::Qt_6_0);
        body << arguments;
    }
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << static_cast<quint32>(payload.size());
    }
    message += payload;
    socket.write(message);
    // What remains of one shared deadline: 300 ms into 1000 leaves 700. It is held at 0 because
    // Qt's wait functions take -1 as no limit.
    auto left = [&] { return qMax<qint64>(0, timeoutMs - timer.elapsed()); };
    if (!socket.waitForBytesWritten(static_cast<int>(left()))) return Delivery::NoAnswer;
    while (socket.bytesAvailable() < 1) {
        if (left() == 0 || !socket.waitForReadyRead(static_cast<int>(left()))) return Delivery::NoAnswer;
    }
    char ack = 0;
    return socket.read(&ack, 1) == 1 && ack == 1 ? Delivery::Delivered : Delivery::NoAnswer;
}

SingleInstance::Start SingleInstance::startOrHandOver(const QStringList& arguments, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (acquire()) return Start::First;
        const int left = static_cast<int>(qMax<qint64>(0, timeoutMs - timer.elapsed()));
        const Delivery delivery = sendMessage(arguments, left);
        if (delivery == Delivery::Delivered) return Start::HandedOver;
        if (delivery == Delivery::NoAnswer || timer.elapsed() >= timeoutMs) return Start::NoAnswer;
        // Reached when the lock is held but nobody listens, as when the holder is still starting
        // or about to end. After the pause the next round may find the socket open or the lock
        // free.
        QThread::msleep(20);
    }
}

}  // namespace app
