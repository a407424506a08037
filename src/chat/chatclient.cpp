/*
 * Wraps the XMPP client with a connection built from the service settings and its own reconnect
 * loop. ConnectToChat builds the configuration and sets the signed-in flag. While that flag holds,
 * each drop to the disconnected state arms a single-shot timer whose delay doubles up to a
 * maximum, and Reconnect reuses the last configuration. DisconnectFromChat clears the flag and
 * stops the timer, which ends the loop. Incoming messages, connection changes and errors are
 * passed on as this class's own signals.
 */
#include "chatclient.h"

#include "intervals.h"
#include "settingsprovider.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSslCertificate>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcChat, "kw.chat")

namespace {

// Every connection, the first and each later one, announces itself as available and online with
// priority 0.
QXmppPresence InitialPresence()
{
    QXmppPresence presence(QXmppPresence::Available);
    presence.setAvailableStatusType(QXmppPresence::Online);
    presence.setPriority(0);
    return presence;
}

} // namespace

ChatClient::ChatClient(QObject *parent)
    : QXmppClient(parent)
{
    connect(this, &QXmppClient::messageReceived, this, &ChatClient::OnMessageRecieved);
    connect(this, &QXmppClient::connected, this, &ChatClient::OnConnected);
    connect(this, &QXmppClient::disconnected, this, &ChatClient::OnDisConnected);
    connect(this, &QXmppClient::error, this, &ChatClient::OnErrorHandler);
    connect(this, &QXmppClient::stateChanged, this, &ChatClient::OnStateChanged);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &ChatClient::Reconnect);
}

void ChatClient::ConnectToChat(const QString &userName, const QString &password)
{
    const SettingsProvider::SERVICE_SETTINGS service
        = SettingsProvider::Instance()->GetServiceSettings();
    // Only the file's authorities when one is set; none given means the socket's default, the
    // system's, which OpenSSL looks up as a chain needs them instead of all being read in.
    QList<QSslCertificate> trusted;
    if (!service.caCertificates.isEmpty()) {
        trusted = QSslCertificate::fromPath(service.caCertificates);
        // A path that yields no certificate is only logged, and the connection still goes ahead
        // with the empty list.
        if (trusted.isEmpty())
            qCWarning(lcChat) << "no certificate could be read from" << service.caCertificates;
    }

    QXmppConfiguration config;
    config.setHost(service.chatHost);
    // The domain is the host itself; ChatHost, SenderUserName and the recipient address of sent
    // messages all rely on this domain.
    config.setDomain(service.chatHost);
    config.setPort(service.chatPort);
    config.setUser(userName);
    config.setPassword(password);
    config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    config.setIgnoreSslErrors(false);
    config.setCaCertificates(trusted);
    // drops are handled here, with back-off and only while signed in
    config.setAutoReconnectionEnabled(false);

    // The flag is set before connecting, so a drop during this first attempt already starts the
    // retry loop. The delay restarts from its first step.
    m_signedIn = true;
    m_retryDelay = 0;
    m_reconnectTimer.stop();
    qCInfo(lcChat) << "connecting to" << service.chatHost << service.chatPort << "as" << userName;
    connectToServer(config, InitialPresence());
}

void ChatClient::DisconnectFromChat()
{
    m_signedIn = false;
    m_reconnectTimer.stop();
    disconnectFromServer();
}

QString ChatClient::ChatHost()
{
    return configuration().domain();
}

QString ChatClient::SenderUserName(const QString &from)
{
    const QString domain = QXmppUtils::jidToDomain(from);
    const QString user = QXmppUtils::jidToUser(from);
    // The domain check ignores case. A bare domain has no user part and so yields empty, as does a
    // user on any other domain.
    if (user.isEmpty() || domain.isEmpty() || domain.compare(ChatHost(), Qt::CaseInsensitive) != 0)
        return QString();
    return user;
}

bool ChatClient::IsServerAddress(const QString &from)
{
    return !ChatHost().isEmpty() && from.compare(ChatHost(), Qt::CaseInsensitive) == 0;
}

void ChatClient::OnConnected()
{
    // A successful connection resets the back-off, so the next drop waits the first delay again.
    m_retryDelay = 0;
    qCInfo(lcChat) << "connected to the chat server";
    emit OnConnectionStateChange(true);
}

void ChatClient::OnDisConnected()
{
    emit OnConnectionStateChange(false);
}

void ChatClient::OnMessageRecieved(const QXmppMessage &message)
{
    emit MessageRecived(message.from(), message.body());
}

void ChatClient::OnErrorHandler(QXmppClient::Error error)
{
    qCWarning(lcChat) << "chat connection error" << error << socketErrorString();
    emit CatchXmppError();
}

void ChatClient::OnStateChanged(QXmppClient::State state)
{
    // Only a drop while signed in arms the timer, and only once: further disconnected states while
    // it runs are ignored. With a first step F, the delays run F, 2F, 4F and so on, capped at the
    // maximum. Each delay passes through Intervals::Scaled before the timer starts.
    if (state != QXmppClient::DisconnectedState || !m_signedIn || m_reconnectTimer.isActive())
        return;
    m_retryDelay = m_retryDelay == 0 ? Intervals::ChatReconnectFirst
                                     : std::min(m_retryDelay * 2, Intervals::ChatReconnectMax);
    const int delay = Intervals::Scaled(m_retryDelay);
    qCInfo(lcChat) << "chat connection lost, connecting again in" << delay << "ms";
    m_reconnectTimer.start(delay);
}

void ChatClient::Reconnect()
{
    // While the timer ran, the user may have signed out or a connection may have begun.
    if (!m_signedIn || state() != QXmppClient::DisconnectedState)
        return;
    qCInfo(lcChat) << "connecting to the chat server again";
    // Reuses the configuration of the last connect, credentials included.
    const QXmppConfiguration config = configuration();
    connectToServer(config, InitialPresence());
}
