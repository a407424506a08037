#include "dbussessionlock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace {

constexpr int CallTimeoutMs = 5000;

} // namespace

DBusSessionLock::DBusSessionLock(
    const QDBusConnection &sessionBus, const QDBusConnection &systemBus, int refreshMs)
    : m_sessionBus(sessionBus)
    , m_systemBus(systemBus)
    , m_refreshMs(refreshMs)
{ }

bool DBusSessionLock::IsLocked()
{
    Refresh();
    return m_locked;
}

void DBusSessionLock::Refresh()
{
    if (m_pending || (m_asked.isValid() && m_asked.elapsed() < m_refreshMs))
        return;
    m_asked.start();
    m_pending = true;
    if (!m_sessionBus.isConnected()) {
        AskLogind();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver",
        "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "GetActive");
    // Asking must not start a screen saver that is not running.
    call.setAutoStartService(false);
    auto *watcher
        = new QDBusPendingCallWatcher(m_sessionBus.asyncCall(call, CallTimeoutMs), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls,
        [this](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<bool> reply = *finished;
            if (reply.isValid())
                SetAnswer(reply.value());
            else
                AskLogind();
        });
}

void DBusSessionLock::AskLogind()
{
    if (!m_systemBus.isConnected()) {
        SetAnswer(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1",
        "/org/freedesktop/login1/session/auto", "org.freedesktop.DBus.Properties", "Get");
    call << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("LockedHint");
    auto *watcher
        = new QDBusPendingCallWatcher(m_systemBus.asyncCall(call, CallTimeoutMs), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls,
        [this](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            SetAnswer(reply.isValid() && reply.value().variant().toBool());
        });
}

void DBusSessionLock::SetAnswer(bool locked)
{
    if (locked != m_locked)
        qCDebug(lcPlatform) << "Session locked:" << locked;
    m_locked = locked;
    m_pending = false;
}
