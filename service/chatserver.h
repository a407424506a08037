#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class ChatPasswordChecker;
class QXmppServer;
class ServiceState;

// The XMPP server: members sign in with their user name and password over TLS, one-to-one
// messages are delivered between members (kept for those not connected until they sign in),
// and the service can send from its own address. Lives on the Qt thread.
class ChatServer : public QObject
{
    Q_OBJECT

public:
    ChatServer(ServiceState &state, const QString &domain, QObject *parent = nullptr);
    ~ChatServer() override;

    bool listen(const QHostAddress &address, quint16 port, const QString &certificatePath,
        const QString &keyPath, QString *error);
    void close();
    QString domain() const { return m_domain; }

    // Sends a chat message from the server's own address; to is a user name or an address.
    // Returns false when nobody with that address is connected.
    bool sendFromServer(const QString &to, const QString &text);
    QStringList connectedClients() const { return m_connected; }
    bool isConnected(const QString &bareJid) const;

private:
    QString m_domain;
    std::unique_ptr<ChatPasswordChecker> m_checker;
    QXmppServer *m_server;
    QStringList m_connected;
};
