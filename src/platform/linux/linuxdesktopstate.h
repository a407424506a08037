#pragma once

#include "dbussessionlock.h"
#include "desktopstate.h"
#include "x11connection.h"

#include <QDBusConnection>

#include <optional>

struct _XDisplay;

// Linux: idle time and screen saver from the X screen saver extension, the title from the
// window manager's _NET_ACTIVE_WINDOW (on an X connection of its own, opened once), the lock
// over D-Bus (DBusSessionLock). Without X every X query answers "unknown".
class LinuxDesktopState : public DesktopState
{
public:
    LinuxDesktopState();
    LinuxDesktopState(
        const QDBusConnection &sessionBus, const QDBusConnection &systemBus, int lockRefreshMs);
    ~LinuxDesktopState() override;

    qint64 IdleMs() override;
    bool IsLocked() override;
    bool IsScreenSaverRunning() override;
    QString ForegroundWindowTitle() override;

    static constexpr int DefaultLockRefreshMs = 1000;

private:
    void OpenDisplay();
    std::optional<QString> WindowText(unsigned long window, unsigned long property, bool utf8Only);

    X11Connection m_connection;
    _XDisplay *m_display = nullptr;
    bool m_hasScreenSaverExtension = false;
    unsigned long m_atomActiveWindow = 0;
    unsigned long m_atomNetWmName = 0;
    unsigned long m_atomUtf8String = 0;
    unsigned long m_atomCompoundText = 0;

    DBusSessionLock m_lock;
};
