/*
 * Holds the signed-in and tracking state and the chat status, and turns starts and stops into
 * status changes, server notices, the start and end of capture, and popups. Three timers run here:
 * the working-time timer adds one second per timeout, the memo reminder fires after the memo's
 * timeout, and the stop reminder repeats while tracking is off. ChangeStatus pushes every status
 * change to the server while signed in, and to the tray and the StatusChanged signal at all times.
 * TrackingChanged is emitted at the end of each real start and each real stop.
 */
#include "trackingsession.h"

#include "actionlog.h"
#include "intervals.h"
#include "miscfunctions.h"
#include "popupwindow.h"
#include "reminders.h"
#include "restapi.h"
#include "settingsprovider.h"
#include "statustraits.h"

TrackingSession::TrackingSession(
    MiscFunctions &misc, RestAPI &api, ActionLog &log, popupWindow &popup, QObject *parent)
    : QObject(parent)
    , m_misc(misc)
    , m_api(api)
    , m_log(log)
    , m_popup(popup)
{
    m_workingTimeTimer.setInterval(Intervals::Scaled(Intervals::WorkingTime));
    // The timer type is chosen from the already scaled interval, not from the raw constant.
    m_workingTimeTimer.setTimerType(Intervals::TimerType(m_workingTimeTimer.interval()));
    // The memo reminder repeats by default; OnMemoReminderTimer stops it after the first timeout.
    m_memoReminderTimer.setSingleShot(false);
    connect(
        &m_workingTimeTimer, &QTimer::timeout, this, &TrackingSession::OnWorkingTimeTimerTimeout);
    connect(&m_memoReminderTimer, &QTimer::timeout, this, &TrackingSession::OnMemoReminderTimer);
    connect(&m_stopReminderTimer, &QTimer::timeout, this, &TrackingSession::OnStopTimerReminder);
}

void TrackingSession::SignIn(const QString &userName)
{
    m_misc.SetUserName(userName);
    m_signedIn = true;
    m_status = RosterManager::STATUS_ONLINE;
    m_tracking = false;
    if (SettingsProvider::Instance()->GetSettings().setReminderOnStop)
        StartStopReminderCheck();
}

void TrackingSession::SignOut()
{
    // A sign-out while tracking skips the stop popup, but the server still receives the stop
    // notice through Stop.
    if (m_tracking)
        StopQuietly();
    m_stopReminderTimer.stop();
    m_memoReminderTimer.stop();
    m_workingTimeTimer.stop();
    ResetWorkingTime();
    m_signedIn = false;
    m_tracking = false;
}

bool TrackingSession::Start(const QString &teamName, int teamId)
{
    // A start while already tracking counts as success and changes nothing, not even the team.
    if (m_tracking)
        return true;
    // The team is stored even when the name is empty; in that case no tracking starts and false
    // tells the caller so.
    m_misc.SetTeam(teamId, teamName);
    if (teamName.isEmpty())
        return false;
    m_tracking = true;
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    m_log.Write(114);
    // A user who is online, or whose setting asks for it, goes to online-tracking; a busy user
    // stays busy as DND-tracking.
    if (settings.setMyChatStatusToWorkingAtStart || m_status == RosterManager::STATUS_ONLINE)
        ChangeStatus(RosterManager::STATUS_ONLINE_TRACKING);
    else
        ChangeStatus(RosterManager::STATUS_DND_TRACKING);
    ResetWorkingTime();
    m_workingTimeTimer.start(Intervals::Scaled(Intervals::WorkingTime));
    // -1 means the roster did not know the team: tracking still runs, but without the memo dialog,
    // the tray mark or capture.
    if (teamId != -1)
        BeginTeam(teamId);
    m_log.Write(112, teamName);
    m_log.Write("Send start work notify for server");
    // For a known team, BeginTeam has just set this id; for -1 it is the value SetTeam stored
    // above.
    m_api.StartWork(QTime::currentTime(), m_misc.TeamId());
    emit TrackingChanged(true);
    return true;
}

void TrackingSession::BeginTeam(int teamId)
{
    // Clears the old memo and its reminder before the memo dialog asks for a new one.
    SetMemo(QString(), 0);
    m_misc.SetTeamId(teamId);
    m_misc.MemoDialog().SetUserInfo(m_misc.UserName(), m_misc.TeamName());
    m_misc.MemoDialog().show();
    m_misc.Tray().MarkTeam(m_misc.TeamName());
    m_misc.BeginCapture();
}

void TrackingSession::Stop()
{
    if (!m_tracking)
        return;
    // The flag is cleared first because StartStopReminderCheck below does nothing while tracking;
    // without this order the stop reminder would never be armed.
    m_tracking = false;
    ++m_stopCount;
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    StartStopReminderCheck();
    m_misc.Tray().MarkTeam(QString());
    // Tracking statuses map back: online-tracking becomes online, and any other status becomes
    // DND.
    ChangeStatus(m_status == RosterManager::STATUS_ONLINE_TRACKING ? RosterManager::STATUS_ONLINE
                                                                   : RosterManager::STATUS_DND);
    if (settings.setMyChatStatusToPrivateWhenStop)
        ChangeStatus(RosterManager::STATUS_DND);
    // m_notifyOnStop is false only when StopQuietly called this method, and it is set back to true
    // below.
    if (settings.enableSnapshots && m_notifyOnStop)
        ShowStopNotice();
    m_log.Write("Send stop work notify to server");
    // The team id is read here, before SetTeam(-1) clears it two lines later.
    m_api.StopWork(QTime::currentTime(), m_misc.TeamId());
    m_log.Write(113, m_misc.TeamName());
    m_misc.SetTeam(-1, QString());
    m_misc.EndCapture();
    m_notifyOnStop = true;
    // The working time is reset and the timer stopped only if it was running.
    if (m_workingTimeTimer.isActive()) {
        ResetWorkingTime();
        m_workingTimeTimer.stop();
    }
    emit TrackingChanged(false);
}

void TrackingSession::StopQuietly()
{
    if (!m_tracking)
        return;
    m_notifyOnStop = false;
    Stop();
}

void TrackingSession::ShowStopNotice()
{
    m_log.Write("Try to show time tracking stop message");
    const int live = SettingsProvider::Instance()->GetSettings().popupTimeout * 1000;
    const QString text = tr("Time tracking has been stopped");
    const QString user = m_misc.UserName();
    const QString team = m_misc.TeamName();
    m_popup.Replace([&] { return m_popup.ShowMessage(user, team, text, live, 10, false); },
        [this](const QString &step) { m_log.Write(step); },
        { "Close prev popup", "Show popup", "Popup was showed" });
}

QString TrackingSession::StatusLabelText(RosterManager::STATUS status)
{
    return StatusTraits::Of(status).label;
}

QString TrackingSession::StatusWord(RosterManager::STATUS status) const
{
    // The cached status shows the text last given to EnterCached rather than a fixed word.
    if (status == RosterManager::STATUS_CACHED)
        return m_cacheStatusText;
    return StatusTraits::Of(status).word;
}

void TrackingSession::ChangeStatus(RosterManager::STATUS status)
{
    m_status = status;
    // Before sign-in, and after sign-out, status changes stay local: tray, signal and tooltip
    // only.
    if (m_signedIn)
        m_api.ChangeChatStatus(status);
    TrayIcon &tray = m_misc.Tray();
    tray.SetStatusPicture(status);
    emit StatusChanged(status);
    const QString toolTip
        = "Kestrel Team Room - " + StatusWord(status) + "(" + m_misc.UserName() + ")";
    m_log.Write(115, toolTip);
    tray.setToolTip(toolTip);
    // The tray icon is shown only if it is hidden and the system has a tray.
    if (!tray.isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();
}

void TrackingSession::ChooseBusy(bool busy)
{
    if (busy)
        ChangeStatus(m_tracking ? RosterManager::STATUS_DND_TRACKING : RosterManager::STATUS_DND);
    else
        ChangeStatus(
            m_tracking ? RosterManager::STATUS_ONLINE_TRACKING : RosterManager::STATUS_ONLINE);
}

void TrackingSession::LeaveStatus(RosterManager::STATUS status)
{
    // A second LeaveStatus before ReturnToSavedStatus overwrites the saved status with the one set
    // by the first.
    m_savedStatus = m_status;
    ChangeStatus(status);
}

void TrackingSession::ReturnToSavedStatus()
{
    ChangeStatus(m_savedStatus);
}

void TrackingSession::EnterCached(const QString &text)
{
    m_cacheStatusText = text;
    // Entering cached while already cached keeps the saved status, so a later return goes back to
    // the status from before caching, not to cached.
    if (m_status != RosterManager::STATUS_CACHED)
        m_savedStatus = m_status;
    ChangeStatus(RosterManager::STATUS_CACHED);
}

void TrackingSession::SetMemo(const QString &memoText, int timeOut)
{
    m_memoReminderTimer.stop();
    // A timeout of 0 means no reminder for this memo.
    if (timeOut != 0)
        m_memoReminderTimer.start(Intervals::Scaled(timeOut));
    m_misc.SetMemoText(memoText);
    // Re-sends the current status so that the server, the tray and StatusChanged listeners see it
    // again after the memo changes.
    ChangeStatus(m_status);
}

void TrackingSession::OpenMemo()
{
    Memo &memo = m_misc.MemoDialog();
    memo.SetUserInfo(m_misc.UserName(), m_misc.TeamName());
    memo.setWindowModality(Qt::ApplicationModal);
    memo.show();
    memo.activateWindow();
    m_log.Write(114);
}

void TrackingSession::MemoCanceled()
{
    // Cancelling with no memo ends a tracking start; while not tracking it changes nothing.
    if (!m_tracking || !m_misc.MemoText().isEmpty())
        return;
    SetMemo(QString(), 0);
    Stop();
}

void TrackingSession::OnMemoReminderTimer()
{
    Reminders::MemoReminderDue(&m_misc.MemoReminderDialog(), &m_popup, m_misc.UserName(),
        m_misc.TeamName(), m_misc.MemoText());
    // Stopping after the first timeout makes the repeating timer act once per SetMemo.
    m_memoReminderTimer.stop();
}

void TrackingSession::ResetWorkingTime()
{
    m_log.Write("Reset working time");
    m_workingTime = QTime(0, 0, 0, 0);
    m_log.Write("Reset working time - ok");
}

void TrackingSession::OnWorkingTimeTimerTimeout()
{
    m_log.Write("Working timer  - try to tick");
    // QTime wraps at midnight, so 23:59:59 plus one second reads 00:00:00; the count holds only up
    // to 24 hours.
    m_workingTime = m_workingTime.addSecs(1);
    m_log.Write("Working timer - success");
}

void TrackingSession::StartStopReminderCheck()
{
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    // No reminder is armed while tracking, or when the setting is off.
    if (m_tracking || !settings.setReminderOnStop)
        return;
    // Stopping and then starting restarts the countdown from the full delay on every stop.
    m_stopReminderTimer.stop();
    m_stopReminderTimer.start(Intervals::Scaled(StopReminder::Delay(settings.stopReminderTimeout)));
}

void TrackingSession::OnStopTimerReminder()
{
    // The stop reminder timer repeats, so the reminder comes back after each delay until tracking
    // starts, which this check catches, or sign-out stops the timer.
    if (m_tracking)
        return;
    Reminders::StopReminderDue(&m_misc.StopReminderDialog(), m_misc.MemoText(),
        [this](const QString &title, const QString &message) {
            m_misc.Tray().ShowBalloon(
                title, message, QSystemTrayIcon::Warning, Reminders::BalloonTime);
        });
}
