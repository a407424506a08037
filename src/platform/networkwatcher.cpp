#include "networkwatcher.h"

#include <QCoreApplication>
#include <QThread>

#include <climits>

namespace {

std::atomic<NetworkWatcher *> g_replacement { nullptr };

} // namespace

NetworkWatcher::NetworkWatcher(QObject *parent)
    : QObject(parent)
{ }

void NetworkWatcher::SetOnline(bool online)
{
    if (m_online.exchange(online, std::memory_order_acq_rel) != online)
        emit OnlineChanged(online);
}

NetworkWatcher *NetworkWatcher::Shared()
{
    if (NetworkWatcher *watcher = g_replacement.load())
        return watcher;
    // Kept until the process ends: callers on any thread may ask up to the last moment.
    static NetworkWatcher *const watcher = [] {
        NetworkWatcher *made = Create().release();
        if (QCoreApplication *app = QCoreApplication::instance())
            if (made->thread() != app->thread())
                made->moveToThread(app->thread());
        return made;
    }();
    return watcher;
}

void NetworkWatcher::SetShared(NetworkWatcher *watcher)
{
    g_replacement.store(watcher);
}

void NetworkWatcher::StopBearerPolling()
{
    // The longest interval a timer takes (24.8 days); a negative one would warn each time a
    // manager starts.
    if (qEnvironmentVariableIsEmpty("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(INT_MAX));
}
