/*
 * Counts a network manager's replies in flight. Once the last one has been gone for KeepAliveMs,
 * it clears the manager's connection cache and returns free memory.
 */
#include "idleconnections.h"

#include "freememory.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

IdleConnections::IdleConnections(QNetworkAccessManager *manager)
    : QObject(manager)
    , m_manager(manager)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(KeepAliveMs);
    connect(&m_idle, &QTimer::timeout, this, &IdleConnections::Release);
}

IdleConnections *IdleConnections::Of(QNetworkAccessManager *manager)
{
    // Only direct children are searched, so Of() gives each manager a single watcher.
    if (auto *found = manager->findChild<IdleConnections *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new IdleConnections(manager);
}

void IdleConnections::Track(QNetworkReply *reply)
{
    ++m_inFlight;
    m_idle.stop();
    connect(reply, &QObject::destroyed, this, [this] {
        if (--m_inFlight == 0)
            m_idle.start();
    });
}

void IdleConnections::Release()
{
    // IdleTimer() is public, so the timer may be started from outside; the connections are kept
    // while any request is in flight.
    if (m_inFlight > 0)
        return;
    m_manager->clearConnectionCache();
    ReturnFreeMemory();
    emit Released();
}
