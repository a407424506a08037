/*
 * Queues one-to-one messages addressed to known members of this server's domain who have no
 * connected resource, keyed by lower-cased bare address. deliver hands a queue back out when that
 * address connects. It removes the whole queue and sends each message to the new full address.
 */
#include "chatofflinestore.h"

#include <QDateTime>
#include <QDomElement>
#include <QXmppServer.h>
#include <QXmppUtils.h>

ChatOfflineStore::ChatOfflineStore(
    std::function<bool(const QString &)> isMember, std::function<bool(const QString &)> isOnline)
    : m_isMember(std::move(isMember))
    , m_isOnline(std::move(isOnline))
{ }

bool ChatOfflineStore::handleStanza(const QDomElement &stanza)
{
    const QString type = stanza.attribute(QStringLiteral("type"));
    if (stanza.tagName() != QLatin1String("message") || type == QLatin1String("error")
        || type == QLatin1String("groupchat"))
        return false;
    const QString bare = QXmppUtils::jidToBareJid(stanza.attribute(QStringLiteral("to")));
    const QString user = QXmppUtils::jidToUser(bare);
    if (user.isEmpty()
        || QXmppUtils::jidToDomain(bare).compare(server()->domain(), Qt::CaseInsensitive)
        || !m_isMember(user) || m_isOnline(bare))
        return false;
    QList<QXmppMessage> &queue = m_pending[bare.toLower()];
    // A full queue drops its oldest message, so at most MaxPerMember stay per address.
    if (queue.size() >= MaxPerMember)
        queue.removeFirst();
    QXmppMessage message;
    message.parse(stanza);
    // Messages without a stamp get the time they were kept, so it travels with them on delivery.
    if (!message.stamp().isValid())
        message.setStamp(QDateTime::currentDateTimeUtc());
    queue.append(message);
    return true;
}

void ChatOfflineStore::deliver(const QString &fullJid)
{
    const QString bare = QXmppUtils::jidToBareJid(fullJid).toLower();
    const QList<QXmppMessage> queue = m_pending.take(bare);
    for (QXmppMessage message : queue) {
        message.setTo(fullJid);
        server()->sendPacket(message);
    }
}
