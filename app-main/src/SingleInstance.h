// One running instance per user: a lock file held with flock, and a local
// socket on which the running instance receives the argument lists of later
// starts (a QDataStream of a QStringList, acknowledged by one byte once queued).
// An instance that ends stops listening first and keeps the lock until the
// process is gone: a start meanwhile waits for the lock instead of handing
// its files over.
#ifndef OVX_APP_SINGLEINSTANCE_H
#define OVX_APP_SINGLEINSTANCE_H

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The per-user folder (XDG_RUNTIME_DIR, else a user-only folder under
    // the temporary folder).
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock; true when this process is the first instance.
    bool acquire();
    // Starts listening (the lock holder only; a stale socket is removed).
    bool listen();
    // Stops listening and removes the socket: later starts no longer reach
    // this instance. The lock is kept.
    void stopListening();

    enum class Delivery { Delivered, NotListening, NoAnswer };
    // Sends the list to the running instance: delivered once acknowledged;
    // NotListening when no instance listens (one that is starting or ending).
    Delivery sendMessage(const QStringList& arguments, int timeoutMs);

    enum class Start { First, HandedOver, NoAnswer };
    // How this process starts: as the first instance (it then holds the
    // lock), or by handing the list to the running instance. A lock holder
    // that does not listen is starting or ending: the start waits, within
    // the time, until it listens or has ended.
    Start startOrHandOver(const QStringList& arguments, int timeoutMs);

    QString lockPath() const;
    QString socketPath() const;

signals:
    void messageReceived(const QStringList& arguments);

private:
    void acceptConnection();

    QString folder_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};

}  // namespace app

#endif
