#include "wldesktopstate.h"

#include "wlforegroundwindow.h"
#include "wlidlemonitor.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

Q_DECLARE_LOGGING_CATEGORY(lcWayland)

WlDesktopState::WlDesktopState()
    : WlDesktopState(QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
        DefaultLockRefreshMs, DefaultIdleStepMs)
{ }

WlDesktopState::WlDesktopState(const QDBusConnection &sessionBus, const QDBusConnection &systemBus,
    int lockRefreshMs, int idleStepMs)
    : m_lock(sessionBus, systemBus, lockRefreshMs)
{
    if (!m_connection.Open()) {
        qCInfo(lcWayland) << "No Wayland compositor: idle time and window titles are unknown";
        return;
    }
    m_idle = std::make_unique<WlIdleMonitor>(m_connection, idleStepMs);
    m_foreground = std::make_unique<WlForegroundWindow>(m_connection);
    if (!m_idle->IsAvailable())
        qCInfo(lcWayland) << "The compositor does not tell idle time: it is unknown";
    if (!m_foreground->IsAvailable())
        qCInfo(lcWayland) << "The compositor does not list windows: titles are unknown";
    m_connection.Roundtrip();
    m_notifier = std::make_unique<QSocketNotifier>(m_connection.Fd(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
}

WlDesktopState::~WlDesktopState()
{
    m_notifier.reset();
    // Their protocol objects go before the connection does.
    m_foreground.reset();
    m_idle.reset();
}

void WlDesktopState::ReadEvents()
{
    if (m_connection.DispatchPending())
        return;
    qCWarning(lcWayland) << "Lost the Wayland compositor: idle time and window titles are unknown";
    m_notifier.reset();
    m_foreground.reset();
    m_idle.reset();
}

qint64 WlDesktopState::IdleMs()
{
    if (m_notifier)
        ReadEvents();
    return m_idle ? m_idle->IdleMs() : -1;
}

bool WlDesktopState::IsLocked()
{
    return m_lock.IsLocked();
}

bool WlDesktopState::IsScreenSaverRunning()
{
    return false;
}

QString WlDesktopState::ForegroundWindowTitle()
{
    if (m_notifier)
        ReadEvents();
    return m_foreground ? m_foreground->Title() : QString();
}

bool WlDesktopState::HasIdleTime() const
{
    return m_idle && m_idle->IsAvailable();
}

bool WlDesktopState::HasWindowTitles() const
{
    return m_foreground && m_foreground->IsAvailable();
}
