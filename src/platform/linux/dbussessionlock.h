#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>

// Whether the session is locked, from the desktop's screen saver service on the session bus, or
// from logind's LockedHint when that service does not answer. Asked asynchronously: IsLocked()
// returns the last answer and starts a new question when none is under way and the answer is
// older than the refresh time.
class DBusSessionLock
{
public:
    DBusSessionLock(
        const QDBusConnection &sessionBus, const QDBusConnection &systemBus, int refreshMs);

    bool IsLocked();

private:
    void Refresh();
    void AskLogind();
    void SetAnswer(bool locked);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    int m_refreshMs;
    QElapsedTimer m_asked;
    bool m_pending = false;
    bool m_locked = false;
    QObject m_calls; // parent and context of the pending D-Bus calls
};
