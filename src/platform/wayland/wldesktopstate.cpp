#include "wldesktopstate.h"

#include "wlforegroundwindow.h"
#include "wlidlemonitor.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <climits>

Q_DECLARE_LOGGING_CATEGORY(lcWayland)

WlDesktopState::WlDesktopState()
    : WlDesktopState(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), DefaultIdleStepMs)
{ }

WlDesktopState::WlDesktopState(
    const QDBusConnection &sessionBus, const QDBusConnection &systemBus, int idleStepMs)
    : m_lock(sessionBus, systemBus)
{
    m_lock.SetChangeCallback([this] { NotifyChanged(); });
    if (!m_connection.Open()) {
        qCInfo(lcWayland) << "No Wayland compositor: idle time and window titles are unknown";
        return;
    }
    MakeIdleMonitor(idleStepMs);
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

void WlDesktopState::MakeIdleMonitor(int stepMs)
{
    m_idle.reset();
    m_idle = std::make_unique<WlIdleMonitor>(m_connection, stepMs);
    m_idle->SetChangeCallback([this] { NotifyChanged(); });
}

bool WlDesktopState::SignalsChanges() const
{
    return m_idleLimitWatched && m_notifier && HasIdleTime();
}

// The notification's timeout becomes the limit: idle time reads the limit plus the time since,
// or 0 once input came back, which is all the state check needs to know.
void WlDesktopState::WatchIdleLimit(qint64 limitMs)
{
    if (!m_notifier || !HasIdleTime() || limitMs <= 0 || limitMs > INT_MAX)
        return;
    if (m_idle->StepMs() != int(limitMs)) {
        MakeIdleMonitor(int(limitMs));
        m_connection.Roundtrip();
    }
    m_idleLimitWatched = HasIdleTime();
}

void WlDesktopState::ReadEvents()
{
    if (m_connection.DispatchPending())
        return;
    qCWarning(lcWayland) << "Lost the Wayland compositor: idle time and window titles are unknown";
    m_notifier.reset();
    m_foreground.reset();
    m_idle.reset();
    NotifyChanged(); // from now on asked on the timer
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
