#pragma once

#include "desktopstate.h"

// A desktop whose state the test sets. With SetSignalsChanges(true) it tells each change it is
// given, as an event-driven back end does.
class FakeDesktopState : public DesktopState
{
public:
    qint64 IdleMs() override { return m_idleMs; }
    bool IsLocked() override { return m_locked; }
    bool IsScreenSaverRunning() override { return m_screenSaverRunning; }
    QString ForegroundWindowTitle() override { return m_title; }
    bool SignalsChanges() const override { return m_signalsChanges; }
    void WatchIdleLimit(qint64 limitMs) override { m_idleLimit = limitMs; }

    void SetIdleMs(qint64 idleMs)
    {
        m_idleMs = idleMs;
        Tell();
    }
    void SetLocked(bool locked)
    {
        m_locked = locked;
        Tell();
    }
    void SetScreenSaverRunning(bool running)
    {
        m_screenSaverRunning = running;
        Tell();
    }
    void SetForegroundWindowTitle(const QString &title) { m_title = title; }
    void SetSignalsChanges(bool signalsChanges) { m_signalsChanges = signalsChanges; }
    qint64 WatchedIdleLimit() const { return m_idleLimit; }

private:
    void Tell()
    {
        if (m_signalsChanges)
            NotifyChanged();
    }

    qint64 m_idleMs = 0;
    bool m_locked = false;
    bool m_screenSaverRunning = false;
    QString m_title;
    bool m_signalsChanges = false;
    qint64 m_idleLimit = -1;
};
