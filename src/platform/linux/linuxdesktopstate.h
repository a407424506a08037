#pragma once

#include "dbussessionlock.h"
#include "desktopstate.h"
#include "x11connection.h"

#include <QDBusConnection>
#include <QElapsedTimer>

#include <memory>
#include <optional>

class QSocketNotifier;
struct _XDisplay;

// Linux: idle time and screen saver from the X screen saver extension (one request answers
// both), the title from the window manager's _NET_ACTIVE_WINDOW (on an X connection of its
// own, opened once), the lock over D-Bus (DBusSessionLock). Changes come as events: an alarm
// on the server's IDLETIME counter when idle time crosses the watched limit either way, the
// screen saver extension's notify events and the lock's D-Bus signals. Without X every X query
// answers "unknown".
class LinuxDesktopState : public DesktopState
{
public:
    LinuxDesktopState();
    LinuxDesktopState(const QDBusConnection &sessionBus, const QDBusConnection &systemBus);
    ~LinuxDesktopState() override;

    qint64 IdleMs() override;
    bool IsLocked() override;
    bool IsScreenSaverRunning() override;
    QString ForegroundWindowTitle() override;
    bool SignalsChanges() const override;
    void WatchIdleLimit(qint64 limitMs) override;

    // How long a screen saver answer is reused: less than one tick of the state check.
    static constexpr int ReuseMs = 100;
    // The X requests made on the object's own connection so far.
    quint64 RequestsSent() const;

private:
    bool Query(bool reuse);
    void OpenDisplay();
    void OpenEvents();
    void ReadEvents();
    void ArmIdleAlarm();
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
    int m_screenSaverEventBase = 0;
    int m_syncEventBase = 0;
    unsigned long m_idleCounter = 0; // the server's IDLETIME counter; 0 without one
    unsigned long m_idleAlarm = 0;
    qint64 m_idleLimit = -1;
    bool m_idleWatched = false; // the alarm waits for idle time to reach the limit
    std::unique_ptr<QSocketNotifier> m_events;

    DBusSessionLock m_lock;
};
