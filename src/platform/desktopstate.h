#pragma once

#include "desktopstatenotifier.h"

#include <QString>

#include <memory>

// What the desktop tells about the user's presence: idle time, lock, screen saver and the
// foreground window. Queries are cheap enough for a 250 ms check and never block on a service.
// A back end that can tell changes by events says so with SignalsChanges(); the others are
// asked on a timer.
class DesktopState
{
public:
    virtual ~DesktopState() = default;

    // Milliseconds since the last keyboard or mouse input; -1 when the platform cannot tell.
    virtual qint64 IdleMs() = 0;
    // The session is locked (false when unknown).
    virtual bool IsLocked() = 0;
    // The screen saver is running (false when unknown).
    virtual bool IsScreenSaverRunning() = 0;
    // The title of the foreground window; empty when there is none or it cannot be known.
    virtual QString ForegroundWindowTitle() = 0;

    // Whether Notifier() tells every change of lock and screen saver and every crossing of the
    // watched idle limit, both ways; false: ask again on a timer.
    virtual bool SignalsChanges() const { return false; }
    // Whether Notifier() tells every change of lock and screen saver, idle time aside.
    virtual bool SignalsLockChanges() const { return SignalsChanges(); }
    // The idle time whose crossing is told (a back end without events ignores it).
    virtual void WatchIdleLimit(qint64 limitMs) { Q_UNUSED(limitMs); }
    DesktopStateNotifier *Notifier() { return &m_notifier; }

    // The implementation of the platform the program runs on. Create it on the GUI thread.
    static std::unique_ptr<DesktopState> Create();

protected:
    void NotifyChanged() { m_notifier.Notify(); }

private:
    DesktopStateNotifier m_notifier;
};
