#pragma once

#include "desktopstate.h"
#include "linux/dbussessionlock.h"
#include "wlconnection.h"

#include <QDBusConnection>

#include <memory>

class QSocketNotifier;
class WlIdleMonitor;
class WlForegroundWindow;

// Wayland: idle time from the compositor's idle notifications, the title from its list of
// toplevel windows (on a connection of our own, read on the GUI thread as events arrive), the
// lock over D-Bus (DBusSessionLock). What the compositor does not offer answers "unknown".
class WlDesktopState : public DesktopState
{
public:
    WlDesktopState();
    WlDesktopState(
        const QDBusConnection &sessionBus, const QDBusConnection &systemBus, int idleStepMs);
    ~WlDesktopState() override;

    qint64 IdleMs() override;
    bool IsLocked() override;
    // Wayland has no screen saver of its own apart from the lock: always false.
    bool IsScreenSaverRunning() override;
    QString ForegroundWindowTitle() override;
    // With idle notifications: the compositor tells the limit and the input after it.
    bool SignalsChanges() const override;
    void WatchIdleLimit(qint64 limitMs) override;
    // The lock follows the bus's signals; there is no screen saver to watch.
    bool SignalsLockChanges() const override { return true; }

    bool HasIdleTime() const;
    bool HasWindowTitles() const;

    static constexpr int DefaultIdleStepMs = 1000;

private:
    void ReadEvents();
    void MakeIdleMonitor(int stepMs);

    WlConnection m_connection;
    std::unique_ptr<WlIdleMonitor> m_idle;
    std::unique_ptr<WlForegroundWindow> m_foreground;
    std::unique_ptr<QSocketNotifier> m_notifier;
    DBusSessionLock m_lock;
    bool m_idleLimitWatched = false;
};
