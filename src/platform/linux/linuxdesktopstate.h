#pragma once

#include "dbussessionlock.h"
#include "desktopstate.h"
#include "x11connection.h"

#include <QDBusConnection>

#include <optional>

struct _XDisplay;

// Linux: idle time and screen saver from the X screen saver extension (one request answers
// both), the title from the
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
    // How long a screen saver answer is reused: less than one tick of the state check.
    static constexpr int ReuseMs = 100;
    // The X requests made on the object's own connection so far.
    quint64 RequestsSent() const;

private:
    bool Query(bool reuse);
    void OpenDisplay();
    std::optional<QString> WindowText(unsigned long window, unsigned long property, bool utf8Only);

    X11Connection m_connection;
    _XDisplay *m_display = nullptr;
    bool m_hasScreenSaverExtension = false;
    unsigned long m_atomActiveWindow = 0;
    unsigned long m_atomNetWmName = 0;
    unsigned long m_atomUtf8String = 0;
    unsigned long m_atomCompoundText = 0;
    QElapsedTimer m_queried;
    bool m_queryAnswered = false;
    qint64 m_idleMs = -1;
    bool m_screenSaverOn = false;

    DBusSessionLock m_lock;
};
