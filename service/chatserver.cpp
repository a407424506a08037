/*
 * Sets up a QXmppServer for one domain, with member passwords from ServiceState and an offline
 * store for members who are away. m_connected holds the full addresses of connected clients and
 * follows the server's connect and disconnect signals. The offline store asks isConnected before
 * keeping a message. On each new connection the address first joins m_connected and then receives
 * its kept messages. Clients can connect only after listen succeeds.
 */
#include "chatserver.h"

#include "chatofflinestore.h"
#include "chatpasswordchecker.h"
#include "servicestate.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QXmppMessage.h>
#include <QXmppServer.h>
#include <QXmppUtils.h>

ChatServer::ChatServer(ServiceState &state, const QString &domain, QObject *parent)
    : QObject(parent)
    , m_domain(domain)
    , m_checker(std::make_unique<ChatPasswordChecker>(state))
    , m_server(new QXmppServer(this))
{
    m_server->setDomain(domain);
    m_server->setPasswordChecker(m_checker.get());
    auto *offline = new ChatOfflineStore(
        [&state](const QString &user) { return state.memberByUserName(user).has_value(); },
        [this](const QString &bare) { return isConnected(bare); });
    m_server->addExtension(offline);
    // The address joins m_connected before delivery, so messages arriving from then on are not
    // kept for it.
    connect(m_server, &QXmppServer::clientConnected, this, [this, offline](const QString &jid) {
        m_connected.append(jid);
        offline->deliver(jid);
    });
    connect(m_server, &QXmppServer::clientDisconnected, this,
        [this](const QString &jid) { m_connected.removeOne(jid); });
}

ChatServer::~ChatServer()
{
    close();
}

bool ChatServer::listen(const QHostAddress &address, quint16 port, const QString &certificatePath,
    const QString &keyPath, QString *error)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificatePath);
    QFile keyFile(keyPath);
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the chat server's certificate or key");
        return false;
    }
    // Only an RSA key in PEM form is read.
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        *error = QStringLiteral("cannot read the chat server's key");
        return false;
    }
    m_server->setLocalCertificate(chain.first());
    m_server->setPrivateKey(key);
    if (!m_server->listenForClients(address, port)) {
        *error = QStringLiteral("cannot listen for chat clients on port %1").arg(port);
        return false;
    }
    return true;
}

void ChatServer::close()
{
    m_server->close();
}

bool ChatServer::sendFromServer(const QString &to, const QString &text)
{
    // A plain user name becomes an address on this server's domain, e.g. alice becomes alice@
    // followed by m_domain; anything containing @ is used as given.
    const QString address = to.contains(QLatin1Char('@')) ? to : to + QLatin1Char('@') + m_domain;
    if (!isConnected(QXmppUtils::jidToBareJid(address)))
        return false;
    QXmppMessage message(m_domain, address, text);
    message.setType(QXmppMessage::Chat);
    return m_server->sendPacket(message);
}

bool ChatServer::isConnected(const QString &bareJid) const
{
    // Compares bare addresses without regard to case, so any connected resource of the member
    // counts.
    for (const QString &jid : m_connected)
        if (QXmppUtils::jidToBareJid(jid).compare(bareJid, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
