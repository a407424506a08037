#pragma once

#include "rostermanager.h"

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

class ActionLog;
class MiscFunctions;
class RestAPI;
class popupWindow;

// Time tracking of the signed-in user: on/off, the team, the memo, the working-time counter,
// the user's status, the work notices to the service and the memo and stop reminders.
class TrackingSession : public QObject
{
    Q_OBJECT

public:
    TrackingSession(MiscFunctions &misc, RestAPI &api, ActionLog &log, popupWindow &popup,
        QObject *parent = nullptr);

    bool IsTracking() const { return m_tracking; }
    bool IsSignedIn() const { return m_signedIn; }
    RosterManager::STATUS Status() const { return m_status; }
    QTime WorkingTime() const { return m_workingTime; }
    QString CacheStatusText() const { return m_cacheStatusText; }
    // Counts the stops, so that work begun before one can tell it came too late.
    int StopCount() const { return m_stopCount; }

    QTimer &StopReminderTimer() { return m_stopReminderTimer; }
    QTimer &MemoReminderTimer() { return m_memoReminderTimer; }
    QTimer &WorkingTimeTimer() { return m_workingTimeTimer; }

    void SignIn(const QString &userName);
    // Ends the signed-in state; a tracking period is stopped first without the stop notice.
    void SignOut();

    // Starts tracking for the team of that name, with the team id from `teamId` (-1: unknown).
    // An empty name starts nothing.
    bool Start(const QString &teamName, int teamId);
    void Stop();
    // A stop that is part of a change (team change, sign-out): no "stopped" popup.
    void StopQuietly();

    void ChangeStatus(RosterManager::STATUS status);
    // Busy or available as the user chose, keeping whether tracking runs.
    void ChooseBusy(bool busy);
    // Away from the current status, remembering it for the way back (idle, cache).
    void LeaveStatus(RosterManager::STATUS status);
    void ReturnToSavedStatus();
    // The offline store is in use; `text` is what the status word says.
    void EnterCached(const QString &text);

    void SetMemo(const QString &memoText, int timeOut);
    // The memo dialog over every window, for the user and the current team.
    void OpenMemo();
    void MemoCanceled();
    void ResetWorkingTime();
    void StartStopReminderCheck();

    // The label under the user's name and the word in the tray's tool tip.
    static QString StatusLabelText(RosterManager::STATUS status);
    QString StatusWord(RosterManager::STATUS status) const;

signals:
    void TrackingChanged(bool tracking);
    void StatusChanged(RosterManager::STATUS status);

public slots:
    void OnWorkingTimeTimerTimeout();
    void OnMemoReminderTimer();
    void OnStopTimerReminder();

private:
    void BeginTeam(int teamId);
    void ShowStopNotice();

    MiscFunctions &m_misc;
    RestAPI &m_api;
    ActionLog &m_log;
    popupWindow &m_popup;

    bool m_tracking = false;
    bool m_signedIn = false;
    bool m_notifyOnStop = true;
    int m_stopCount = 0;
    QTime m_workingTime;
    RosterManager::STATUS m_status = RosterManager::STATUS_ONLINE;
    RosterManager::STATUS m_savedStatus = RosterManager::STATUS_ONLINE;
    QString m_cacheStatusText;

    QTimer m_workingTimeTimer;
    QTimer m_memoReminderTimer;
    QTimer m_stopReminderTimer;
};
