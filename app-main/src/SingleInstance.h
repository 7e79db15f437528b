// One running instance per user: a lock file held with flock, and a local
// socket on which the running instance receives the argument lists of later
// starts (a QDataStream of a QStringList, acknowledged by one byte once queued).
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
    // Sends the list to the running instance; true once acknowledged.
    bool sendMessage(const QStringList& arguments, int timeoutMs);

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
