#pragma once

#include <QTimer>
#include <QXmppClient.h>
#include <QXmppMessage.h>

// The program's XMPP connection. TLS is required and verified against the authorities of the
// "/service/CaCertificates" file, or the system's when none is set; while signed in, a dropped
// connection is made again with a growing delay.
class ChatClient : public QXmppClient
{
    Q_OBJECT

public:
    explicit ChatClient(QObject *parent = nullptr);

    // Connects as userName on the "/service/ChatHost" server and keeps connecting again after
    // drops until DisconnectFromChat.
    void ConnectToChat(const QString &userName, const QString &password);
    void DisconnectFromChat();
    bool IsSignedIn() const { return m_signedIn; }
    // The chat domain of the current configuration.
    QString ChatHost();
    // The user name of a sender on the chat domain (any resource); empty for any other address,
    // the server's own included.
    QString SenderUserName(const QString &from);
    // Whether the address is the chat server's own (the bare domain).
    bool IsServerAddress(const QString &from);

signals:
    void OnConnectionStateChange(bool connectionState);
    void MessageRecived(QString fromUser, QString messageText);
    void CatchXmppError();

public slots:
    void OnConnected();
    void OnDisConnected();
    void OnMessageRecieved(const QXmppMessage &message);
    void OnErrorHandler(QXmppClient::Error error);

private:
    void OnStateChanged(QXmppClient::State state);
    void Reconnect();

    QTimer m_reconnectTimer;
    int m_retryDelay = 0;
    bool m_signedIn = false;
};
