#pragma once

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;

// Asks from later starts of the program to the running one, over a local socket only this user
// may open: a later start sends one verb line ("memo\n") and reads "ok" or "unknown" back. Only
// the verbs given to the server are accepted.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    enum class Answer {
        Done,
        Refused, // the running instance does not know the verb
        NotRunning, // nobody listens, or no answer came
    };

    explicit InstanceChannel(const QStringList &verbs, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Listens at `path`, replacing a socket left by an instance that is gone (the caller holds
    // the single-instance lock). False, logged, when it cannot.
    bool Listen(const QString &path);
    QString Path() const { return m_server.fullServerName(); }

    // Sends `verb` to the instance listening at `path` and waits for its answer.
    static Answer Send(const QString &path, const QString &verb, int timeoutMs = 3000);

signals:
    void VerbReceived(const QString &verb);

private:
    void OnConnection();
    void OnReadyRead(QLocalSocket *socket);

    QStringList m_verbs;
    QLocalServer m_server;
};
