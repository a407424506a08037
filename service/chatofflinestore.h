#pragma once

#include <QHash>
#include <QList>
#include <QXmppMessage.h>
#include <QXmppServerExtension.h>

#include <functional>

// Keeps chat messages for members who are not connected and delivers them, with their original
// time, when the member connects again.
class ChatOfflineStore : public QXmppServerExtension
{
    Q_OBJECT

public:
    // isMember: a user name the server knows; isOnline: a bare address with a connected resource.
    ChatOfflineStore(std::function<bool(const QString &)> isMember,
        std::function<bool(const QString &)> isOnline);

    static constexpr int MaxPerMember = 1000;

    QString extensionName() const override { return QStringLiteral("offline"); }
    int extensionPriority() const override { return 100; }
    bool handleStanza(const QDomElement &stanza) override;
    // Sends what is kept for the bare address of a client that has just connected.
    void deliver(const QString &fullJid);

    std::function<bool(const QString &)> m_isMember;
    std::function<bool(const QString &)> m_isOnline;
    QHash<QString, QList<QXmppMessage>> m_pending;
};
