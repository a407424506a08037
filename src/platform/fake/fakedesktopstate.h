#pragma once

#include "desktopstate.h"

// A desktop whose state the test sets.
class FakeDesktopState : public DesktopState
{
public:
    qint64 IdleMs() override { return m_idleMs; }
    bool IsLocked() override { return m_locked; }
    bool IsScreenSaverRunning() override { return m_screenSaverRunning; }
    QString ForegroundWindowTitle() override { return m_title; }

    void SetIdleMs(qint64 idleMs) { m_idleMs = idleMs; }
    void SetLocked(bool locked) { m_locked = locked; }
    void SetScreenSaverRunning(bool running) { m_screenSaverRunning = running; }
    void SetForegroundWindowTitle(const QString &title) { m_title = title; }

private:
    qint64 m_idleMs = 0;
    bool m_locked = false;
    bool m_screenSaverRunning = false;
    QString m_title;
};
