#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class ActionLog;
class DesktopState;
class NetworkChecker;
class TrackingSession;

// Four times a second: idle time, lock and screen saver, the network while tracking, and the
// count of open chats and teams for the status line.
class PresenceMonitor : public QObject
{
    Q_OBJECT

public:
    using Count = std::function<int()>;

    PresenceMonitor(TrackingSession &session, NetworkChecker &network, ActionLog &log,
        QObject *parent = nullptr);

    void SetDesktopState(DesktopState *state) { m_desktopState = state; }
    // Where the counts of open chat windows and of teams come from.
    void SetChatCount(Count count) { m_chatCount = std::move(count); }
    void SetGroupCount(Count count) { m_groupCount = std::move(count); }

    void Start();
    void Stop();
    QTimer &Timer() { return m_timer; }

signals:
    // The status line's text: open chats, else teams.
    void CountTextChanged(const QString &text);

public slots:
    void Check();

private:
    void CheckIdle();
    void CheckLock();
    void CheckCounts();
    void CheckNetwork();

    TrackingSession &m_session;
    NetworkChecker &m_network;
    ActionLog &m_log;
    DesktopState *m_desktopState = nullptr;
    Count m_chatCount;
    Count m_groupCount;
    QTimer m_timer;
    bool m_idle = false;
    int m_chats = 0;
    int m_groups = 0;
};
