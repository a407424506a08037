#pragma once

#include "actionlog.h"
#include "listwidgetmanager.h"
#include "miscfunctions.h"
#include "networkchecker.h"
#include "offlinestorage.h"
#include "popupwindow.h"
#include "restapi.h"
#include "rosterdelegate.h"
#include "rostermanager.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QModelIndex>
#include <QTime>
#include <QTimer>

#include <memory>

class DesktopCapture;
class DesktopState;
class QListWidgetItem;

namespace Ui {
class RosterWindow;
}

// The main window and the program's controller: owns every long-lived object, runs the timers,
// receives the service's answers and presents the team room.
class RosterWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit RosterWindow(QWidget *parent = nullptr);
    ~RosterWindow() override;

    void ShowSignIn();

    // Replace the platform back ends (tests use fakes).
    void SetDesktopState(std::unique_ptr<DesktopState> state);
    void SetDesktopCapture(std::unique_ptr<DesktopCapture> capture);

    // Read-only views for tests and the tray.
    bool IsTracking() const { return isTracking; }
    bool IsSignedIn() const { return isSignedIn; }
    RosterManager::STATUS MyStatus() const { return myStatus; }
    MiscFunctions &Misc() { return m_misc; }
    RosterManager &Roster() { return m_roster; }
    popupWindow &Popup() { return m_popup; }
    RestAPI &RosterApi() { return m_rosterApi; }
    RestAPI &SideApi() { return m_sideApi; }
    OfflineStorage &Storage() { return m_offlineStorage; }
    ActionLog &Log() { return m_actionLog; }
    Ui::RosterWindow *Form() const { return ui.get(); }
    QTimer &ScreenshotTimer() { return m_screenshotTimer; }
    QTimer &StopReminderTimer() { return m_stopReminderTimer; }
    QTime WorkingTime() const { return workingTime; }
    QString CacheStatusText() const { return cacheStatusText; }

signals:
    // A capture was saved: uploaded (true) or stored/dropped (false).
    void ScreenshotSaved(bool uploaded);
    // The desktop picture of a capture has arrived.
    void CaptureReady();

public slots:
    void ResetWorkingTime();
    void ApiLog(QString text);
    void onWorkDiary();
    void on_actionTime_logs_triggered();
    void on_actionMessage_center_triggered();
    void on_actionWork_diary_triggered();
    void on_btnAboutKWS_released();
    void on_lstTeamWorkTools_itemClicked(QListWidgetItem *item);
    void on_actionProfile_triggered();
    void on_btnMyFinance_clicked();
    void on_btnTeamWorksTools_clicked();
    void on_btnAboutKWS_clicked();
    void on_btnTimeControl_released();
    void on_btnMyTools_clicked();
    void on_btnRoomView_clicked();
    void on_btnCurrentStatus_clicked();
    void on_lblUserStatus_customContextMenuRequested(const QPoint &pos);
    void OnMenuTeamsClick(QAction *action);
    void on_lstRoster_clicked(const QModelIndex &index);
    void StartOrStopLogging();
    void StateChecker();
    void on_actionSnap_3_display_triggered();
    void on_actionSnap_2_display_triggered();
    void on_actionSnap_1_display_triggered();
    void StartTrackingTime();
    void StopTrackingTime();
    void on_actionLast_snapshot_triggered();
    void on_actionSnap_the_whole_desktop_triggered();
    void on_actionBusy_triggered();
    void on_actionShow_offline_users_triggered(bool checked);
    void on_actionAvailable_triggered();
    void on_actionPreferences_triggered();
    void on_actionGroup_users_by_team_triggered(bool checked);
    void on_actionExpand_all_triggered();
    void on_actionClose_triggered();
    void on_actionCollapse_all_triggered();
    void on_actionTrackingTime_triggered();
    void on_actionSign_out_triggered();
    void on_actionMemo_triggered();
    void InitConfig();
    void GetScreenshot();
    void SaveScreenshot();
    void SetMemo(QString memoText, int timeOut);
    void MemoIsCanceled();
    void OnAuthCompete(QString userName, RestAPI::SecurityUserInfo userInfo);
    void EnabledEditors(QWidget *editor);
    void OpenTeamRoom();
    void SignOut();
    void ChangeStatus(RosterManager::STATUS status);
    void ChangeTeam(QString shortTeamName);
    void ExitApp();
    void OnStopTimerReminder();
    void StartStopReminderCheck();
    void OnMemoReminderTimer();
    void ShortcutActivated(int tagValue);
    void OnItemMenuRequest(
        int groupID, int contactID, RosterDelegate::BUTTON_TYPES button, QPoint mouseArea);
    void ApiDataOk(RestAPI::ApiState currentState, QVariant arg);
    void ApiDataError(RestAPI::ApiState currentState, QVariant arg);
    void RestTimer();
    void ScreensTimer();
    void AvatarsTimer();
    void StartDownloadUpdate();
    void StopDownloadUpdate();
    void OnWorkingTimeTimerTimeout();

    // The version check of the update answer: is `offered` newer than `current`?
    static bool IsNeedUpdate(const QString &current, const QString &offered);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void HeaderLayout();
    void PaintAbout();
    void OpenWebPage(const QString &path, const QString &logText);
    void RebuildTeamsMenu();
    void RebuildTeamCombo();
    void RedrawRoster();
    void ShowUserPicture();
    void PlaceTimeState();
    void EmptySelectTeamMenu();
    void FinishSave(const SCREENSHOT_INFO &info);
    void StoreCapture(const SCREENSHOT_INFO &record);
    void ShowCapture(const QPixmap &picture);
    void BeginTeam(int teamId);
    QString StatusLabelText(RosterManager::STATUS status) const;
    QString StatusWord(RosterManager::STATUS status) const;

    std::unique_ptr<Ui::RosterWindow> ui;
    popupWindow m_popup;
    MiscFunctions m_misc;
    RestAPI m_rosterApi;
    RestAPI m_sideApi;
    ActionLog m_actionLog;

    bool isTracking = false;
    bool isSignedIn = false;
    bool exitConfirmShown = false;
    bool notifyOnStop = true;
    bool isIdle = false;
    bool firstRosterLoad = true;
    QTime workingTime;
    bool networkAvailable = false;
    RosterManager::STATUS myStatus = RosterManager::STATUS_ONLINE;
    RosterManager::STATUS savedStatus = RosterManager::STATUS_ONLINE;

    OfflineStorage m_offlineStorage;
    NetworkChecker m_networkChecker;

    QTimer m_screenshotTimer;
    QTimer m_stopReminderTimer;
    QTimer m_stateCheckerTimer;
    QTimer m_memoReminderTimer;
    QTimer m_rosterRefreshTimer;
    QTimer m_activityPicturesTimer;
    QTimer m_workingTimeTimer;
    QTimer m_avatarsTimer;

    QMenu m_rosterMenu;
    QMenu m_userStatusMenu;
    QLabel m_teamCount;

    RosterDelegate *m_delegate = nullptr;
    ListWidgetManager m_listManager;
    RosterManager m_roster;

    QString cacheStatusText;
    int m_chatCount = 0;
    int m_groupCount = 0;

    std::unique_ptr<DesktopState> m_desktopState;
    std::unique_ptr<DesktopCapture> m_desktopCapture;
    // Direct uploads sent and not answered yet, oldest first.
    QList<SCREENSHOT_INFO> m_uploadsInFlight;
    bool m_startingUpload = false;
    QString m_aboutTitle;
};
