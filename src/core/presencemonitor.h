#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class ActionLog;
class DesktopState;
class NetworkChecker;
class TrackingSession;

// While signed in: idle time, lock and screen saver, the network while tracking, and the count
// of open chats and teams for the status line. Each is checked when its source tells a change;
// what a source cannot tell is asked four times a second, and with everything told the timer
// does not run.
class PresenceMonitor : public QObject
{
    Q_OBJECT

public:
    using Count = std::function<int()>;

    PresenceMonitor(TrackingSession &session, NetworkChecker &network, ActionLog &log,
        QObject *parent = nullptr);

    void SetDesktopState(DesktopState *state);
    // Where the counts of open chat windows and of teams come from.
    void SetChatCount(Count count) { m_chatCount = std::move(count); }
    void SetGroupCount(Count count) { m_groupCount = std::move(count); }
    // The owners of both counts call CountsChanged() on every change: they are not polled.
    void SetCountsSignalled(bool signalled);

    void Start();
    void Stop();
    QTimer &Timer() { return m_timer; }

signals:
    // The status line's text: open chats, else teams.
    void CountTextChanged(const QString &text);

public slots:
    // Every check at once.
    void Check();
    void CountsChanged();

private:
    bool DesktopPolled() const;
    bool NetworkPolled() const;
    void UpdateTimer();
    void Tick();
    void OnDesktopChanged();
    void CheckIdle();
    void CheckLock();
    void CheckCounts();
    void CheckNetwork();

    TrackingSession &m_session;
    NetworkChecker &m_network;
    ActionLog &m_log;
    DesktopState *m_desktopState = nullptr;
    QMetaObject::Connection m_desktopChanges;
    Count m_chatCount;
    Count m_groupCount;
    bool m_countsSignalled = false;
    QTimer m_timer;
    bool m_running = false;
    bool m_idle = false;
    int m_chats = 0;
    int m_groups = 0;
};
