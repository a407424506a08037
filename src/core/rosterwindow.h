/*
 * The main window: it owns every session object as a member, builds the form into them, and
 * forwards each form or tray slot to the object that handles it. C++ builds members in the order
 * they are declared, so each brace-initialised member near the end takes references only to
 * members declared above it, which already exist. Destruction runs in reverse, so those references
 * stay valid until the referring member is gone. The accessors give tests and the tray direct
 * references to these members. The desktop state and capture back ends are owned through
 * unique_ptr, and the two setters can swap them.
 */
#pragma once

#include "actionlog.h"
#include "apilogwriter.h"
#include "capturecontroller.h"
#include "chatcontroller.h"
#include "exitsequence.h"
#include "listwidgetmanager.h"
#include "miscfunctions.h"
#include "networkchecker.h"
#include "offlinestorage.h"
#include "popupwindow.h"
#include "presencemonitor.h"
#include "restapi.h"
#include "rosterdelegate.h"
#include "rostermanager.h"
#include "rosterpanels.h"
#include "rosterrefresher.h"
#include "rosterview.h"
#include "sideanswers.h"
#include "snapcontroller.h"
#include "teamselector.h"
#include "trackingsession.h"
#include "universedevicechecker.h"
#include "updatechecker.h"
#include "userstatusmenu.h"
#include "weblinks.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QModelIndex>
#include <QTime>

#include <memory>

class DesktopCapture;
class DesktopState;
class QListWidgetItem;

namespace Ui {
// The form class that uic generates from the Designer file; a forward declaration is enough
// because the window holds it only through unique_ptr.
class RosterWindow;
}

// The team room window: the form, the menus and the layout. Each given slot is a short call into
// the session objects, which hold the behaviour and own their timers.
class RosterWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit RosterWindow(QWidget *parent = nullptr);
    // The destructor is declared here and defined out of line, where Ui::RosterWindow,
    // DesktopState and DesktopCapture are complete types, so the unique_ptr members can delete
    // them.
    ~RosterWindow() override;

    void ShowSignIn();

    // Replace the platform back ends (tests use fakes).
    void SetDesktopState(std::unique_ptr<DesktopState> state);
    // Taking the unique_ptr by value moves ownership of the back end into the window; the caller's
    // pointer is left empty.
    void SetDesktopCapture(std::unique_ptr<DesktopCapture> capture);

    // Read-only views for tests and the tray.
    bool IsTracking() const { return m_session.IsTracking(); }
    bool IsSignedIn() const { return m_session.IsSignedIn(); }
    RosterManager::STATUS MyStatus() const { return m_session.Status(); }
    // These accessors return references to the window's own members, not copies, so a caller acts
    // on the live objects and must not keep the reference longer than the window lives.
    MiscFunctions &Misc() { return m_misc; }
    RosterManager &Roster() { return m_roster; }
    popupWindow &Popup() { return m_popup; }
    RestAPI &RosterApi() { return m_rosterApi; }
    RestAPI &SideApi() { return m_sideApi; }
    OfflineStorage &Storage() { return m_offlineStorage; }
    ActionLog &Log() { return m_actionLog; }
    // The form stays owned by ui; callers get a raw pointer and must not delete it.
    Ui::RosterWindow *Form() const { return ui.get(); }
    TrackingSession &Session() { return m_session; }
    CaptureController &Capture() { return m_capture; }
    PresenceMonitor &Presence() { return m_presence; }
    RosterRefresher &Refresher() { return m_refresher; }
    ChatController &Chat() { return m_chat; }
    SnapController &SnapSession() { return m_snap; }
    UpdateChecker &Updates() { return m_updateChecker; }
    UniverseDeviceChecker &KeyboardWarning() { return m_keyboardWarning; }
    // The timers live inside the capture controller and the tracking session; they are exposed
    // here so that tests can inspect or fire them without going through those objects.
    QTimer &ScreenshotTimer() { return m_capture.ScreenshotTimer(); }
    QTimer &StopReminderTimer() { return m_session.StopReminderTimer(); }
    QTime WorkingTime() const { return m_session.WorkingTime(); }
    QString CacheStatusText() const { return m_session.CacheStatusText(); }

signals:
    // A capture was saved: uploaded (true) or stored/dropped (false).
    void ScreenshotSaved(bool uploaded);
    // The desktop picture of a capture has arrived.
    void CaptureReady();

public slots:
    void ResetWorkingTime() { m_session.ResetWorkingTime(); }
    // Slots named on_<objectName>_<signal> below are connected to the form's widgets by Qt's
    // connect-by-name when the form is set up, so renaming a widget or one of these slots silently
    // breaks its connection.
    void ApiLog(QString text) { ApiLogWriter::WriteMasked(text); }
    void onWorkDiary() { m_rosterView.OpenCurrentWorkDiary(); }
    void on_actionTime_logs_triggered() { m_links.OpenTimeLogs(); }
    void on_actionMessage_center_triggered() { m_links.OpenMessageCenter(); }
    void on_actionWork_diary_triggered() { m_links.OpenOwnWorkDiary(); }
    void on_btnAboutKWS_released();
    void on_lstTeamWorkTools_itemClicked(QListWidgetItem *item);
    void on_actionProfile_triggered();
    void on_btnMyFinance_clicked() { m_links.OpenFinancialActivity(); }
    void on_btnTeamWorksTools_clicked();
    void on_btnAboutKWS_clicked() { }
    // The time button, the tracking menu entry and the start slot all go through TeamSelector, so
    // tracking starts and stops in one place whichever control is used.
    void on_btnTimeControl_released() { m_teamSelector.Toggle(); }
    void on_btnMyTools_clicked();
    void on_btnRoomView_clicked();
    void on_btnCurrentStatus_clicked();
    void on_lblUserStatus_customContextMenuRequested(const QPoint &pos)
    {
        m_userStatusMenu.PopupAt(pos);
    }
    void OnMenuTeamsClick(QAction *action) { m_teamSelector.OnMenuTeamsClick(action); }
    void on_lstRoster_clicked(const QModelIndex &index) { m_listManager.RowClicked(index); }
    void StartOrStopLogging();
    void StateChecker() { m_presence.Check(); }
    // Each display action passes its own number, and the whole-desktop action passes 0.
    void on_actionSnap_3_display_triggered() { Snap(3); }
    void on_actionSnap_2_display_triggered() { Snap(2); }
    void on_actionSnap_1_display_triggered() { Snap(1); }
    void StartTrackingTime() { m_teamSelector.StartTracking(); }
    void StopTrackingTime() { m_session.Stop(); }
    void on_actionLast_snapshot_triggered();
    void on_actionSnap_the_whole_desktop_triggered() { Snap(0); }
    // Busy and Available keep the tracking flavour of the status, so they can be chosen safely
    // while tracking without ending it.
    void on_actionBusy_triggered() { m_session.ChooseBusy(true); }
    void on_actionShow_offline_users_triggered(bool) { m_rosterView.ShowOfflineChanged(); }
    void on_actionAvailable_triggered() { m_session.ChooseBusy(false); }
    void on_actionPreferences_triggered() { m_misc.PreferencesDialog().Open(); }
    void on_actionGroup_users_by_team_triggered(bool) { m_rosterView.Redraw(); }
    void on_actionExpand_all_triggered() { m_rosterView.ExpandAll(); }
    // close() goes through the closeEvent override below rather than ending the program directly.
    void on_actionClose_triggered() { close(); }
    void on_actionCollapse_all_triggered() { m_rosterView.CollapseAll(); }
    void on_actionTrackingTime_triggered() { on_btnTimeControl_released(); }
    void on_actionSign_out_triggered() { SignOut(); }
    void on_actionMemo_triggered() { m_session.OpenMemo(); }
    void InitConfig();
    void GetScreenshot() { m_capture.GetScreenshot(); }
    void SaveScreenshot() { m_capture.SaveScreenshot(); }
    void SetMemo(QString memoText, int timeOut) { m_session.SetMemo(memoText, timeOut); }
    void MemoIsCanceled() { m_session.MemoCanceled(); }
    void OnAuthCompete(QString userName, RestAPI::SecurityUserInfo userInfo);
    void EnabledEditors(QWidget *) { m_rosterView.OpenEditors(); }
    void OpenTeamRoom();
    void SignOut();
    void ChangeStatus(RosterManager::STATUS status) { m_session.ChangeStatus(status); }
    void ChangeTeam(QString shortTeamName) { m_teamSelector.ChangeTeam(shortTeamName); }
    // The exit sequence runs its dialog and then the finisher given to m_exit, which closes the
    // chat and quits the event loop.
    void ExitApp() { m_exit.Exit(); }
    void OnStopTimerReminder() { m_session.OnStopTimerReminder(); }
    void StartStopReminderCheck() { m_session.StartStopReminderCheck(); }
    void OnMemoReminderTimer() { m_session.OnMemoReminderTimer(); }
    void ShortcutActivated(int tagValue);
    void OnItemMenuRequest(
        int groupID, int contactID, RosterDelegate::BUTTON_TYPES button, QPoint mouseArea)
    {
        m_rosterView.OnItemMenuRequest(groupID, contactID, button, mouseArea);
    }
    void ApiDataOk(RestAPI::ApiState currentState, QVariant arg);
    void ApiDataError(RestAPI::ApiState currentState, QVariant arg);
    // The three refresh timers each call a different refresh on the same refresher: the roster,
    // the pictures and the avatars.
    void RestTimer() { m_refresher.RefreshRoster(); }
    void ScreensTimer() { m_refresher.RefreshPictures(); }
    void AvatarsTimer() { m_refresher.RefreshAvatars(); }
    void StartDownloadUpdate();
    void StopDownloadUpdate();
    void OnWorkingTimeTimerTimeout() { m_session.OnWorkingTimeTimerTimeout(); }
    void StartConversation(QString textMessage) { m_chat.StartConversation(textMessage); }
    // StartConversation is overloaded four ways, so a connection to it has to name the wanted
    // signature, for example with qOverload, or the connect call is ambiguous.
    void StartConversation() { m_chat.StartConversation(); }
    void StartConversation(RosterManager::ROSTER_ITEM item, QString textMessage)
    {
        m_chat.StartConversation(item, textMessage);
    }
    void StartConversation(RosterManager::ROSTER_ITEM item) { m_chat.StartConversation(item); }
    void OnChatMessageRecived(QString from, QString messageText)
    {
        m_chat.OnChatMessageRecived(from, messageText);
    }
    void OnChatConnectionStateChange(bool state) { m_chat.OnChatConnectionStateChange(state); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OpenActionLog();
    void BuildMenus();
    void ConnectTray();
    void ConnectDialogs();
    void ConnectSession();
    void ConnectComponents();
    void TrayDoubleClick();
    // 0 = the whole desktop, else the display's number.
    void Snap(int display);
    void PaintAbout();
    void RebuildTeamCombo() { m_listManager.RebuildTeamsCombo(); }
    void OnTrackingChanged(bool tracking);
    void EnableLastSnapshot(bool enable);

    // The generated form; a unique_ptr ties its lifetime to the window.
    std::unique_ptr<Ui::RosterWindow> ui;
    popupWindow m_popup;
    MiscFunctions m_misc;
    RestAPI m_rosterApi;
    RestAPI m_sideApi;
    ActionLog m_actionLog;

    OfflineStorage m_offlineStorage;
    NetworkChecker m_networkChecker;

    UserStatusMenu m_userStatusMenu;
    QLabel m_teamCount;

    // The list manager and the roster are declared before RosterView and TeamSelector, which hold
    // references to them.
    ListWidgetManager m_listManager;
    RosterManager m_roster;

    std::unique_ptr<DesktopState> m_desktopState;
    std::unique_ptr<DesktopCapture> m_desktopCapture;

    // The session must stay declared above TeamSelector, which binds a reference to it and
    // connects to its TrackingChanged signal in its constructor.
    TrackingSession m_session;
    CaptureController m_capture;
    PresenceMonitor m_presence;
    RosterRefresher m_refresher;
    // The update checker uses both API clients and the log; all three are declared above it.
    UpdateChecker m_updateChecker { m_sideApi, m_rosterApi, m_actionLog };
    // The chat controller works on the roster and the log declared above it.
    ChatController m_chat { m_roster, m_actionLog };
    SnapController m_snap { nullptr };
    UniverseDeviceChecker m_keyboardWarning;
    // Both callbacks capture this and reach m_misc and m_actionLog only when called, so the links
    // object does nothing with the window at construction time; it must not be called after the
    // window is gone.
    WebLinks m_links { [this](const QString &url) { m_misc.openLink(url); },
        [this](const QString &text) { m_actionLog.Write(text); } };
    TeamSelector m_teamSelector { m_session, m_roster, m_misc, m_actionLog };
    RosterPanels m_panels;
    // The side answers share the side API client, the helpers, the links and the log with the
    // window and do not own any of them.
    SideAnswers m_sideAnswers { m_sideApi, m_misc, m_links, m_actionLog };
    // The finisher tells the chat to exit before QCoreApplication::quit, which only asks the event
    // loop to end once control returns to it.
    ExitSequence m_exit { m_misc.ExitDialog(), m_actionLog, [this] {
                             m_chat.OnExit();
                             QCoreApplication::quit();
                         } };
    // RosterView is declared last because it takes references to the roster, the list manager, the
    // links, the tray held by m_misc and the log.
    RosterView m_rosterView { m_roster, m_listManager, m_links, m_misc.Tray(), m_actionLog };
};
