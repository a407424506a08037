/*
 * Main window of the team room, which builds the helper objects, hands them its widgets and wires
 * their signals together. The constructor sets up the form, connects the tray, dialogs and
 * session, installs the desktop back ends, applies the settings and shows the signed-out panels. A
 * finished sign-in reaches OnAuthCompete, which starts the refresher, presence check, chat and
 * snap helpers; SignOut stops them again and reopens the sign-in dialog. Answers from both RestAPI
 * instances go to ApiDataOk and ApiDataError. The refresher and side answers see them first, and
 * the few states left are handled there. Closing the window only hides or minimizes it.
 */
#include "rosterwindow.h"

#include "aboutpanel.h"
#include "apilogwriter.h"
#include "desktopcapture.h"
#include "desktopstate.h"
#include "searchbox.h"
#include "settingsprovider.h"
#include "shorturlnotice.h"
#include "stylesheet.h"
#include "ui_rosterwindow.h"
#include "windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QListWidgetItem>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <iterator>

// These flags give the window a title, system menu, minimize and close button, but no maximize
// button.
RosterWindow::RosterWindow(QWidget *parent)
    : QMainWindow(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::RosterWindow>())
    , m_rosterApi(QString(), QString())
    , m_sideApi(QString(), QString())
    , m_offlineStorage(nullptr, QStringLiteral("offlineStorage.bin"))
    , m_networkChecker(nullptr, NetworkChecker::ServiceHost(), 0)
    , m_session(m_misc, m_rosterApi, m_actionLog, m_popup)
    , m_capture(
          m_misc, m_session, m_rosterApi, m_offlineStorage, m_networkChecker, m_popup, m_actionLog)
    , m_presence(m_session, m_networkChecker, m_actionLog)
    , m_refresher(m_rosterApi, m_listManager, m_actionLog)
{
    // The form's widgets exist only after setupUi, and every step below uses them.
    ui->setupUi(this);
    m_teamSelector.SetWidgets(
        { ui->menuSelect_team, ui->cmbCurrentCompany, ui->btnTimeControl, ui->actionTrackingTime });
    // The panels are assigned here because only now does the form they point to exist.
    m_panels = RosterPanels(ui.get());
    m_sideAnswers.SetWidgets({ ui->picUserAvatar, ui->btnAboutKWS, ui->aboutWidget,
        ui->lblKestrelAboutText, ui->lstTeamWorkTools });
    m_rosterView.SetWidgets(ui->lstRoster, ui->cmbCurrentCompany);
    connect(&m_listManager, &ListWidgetManager::ActionLogEntry, this,
        [this](const QString &text) { m_actionLog.Write(text); });
    // The list manager's team count text goes straight into the status bar's count label.
    connect(&m_listManager, &ListWidgetManager::TeamCountChanged, &m_teamCount, &QLabel::setText);

    // The log gets its path, size limit and enabled state before the later setup steps write to
    // it.
    OpenActionLog();
    BuildMenus();
    ConnectTray();
    ConnectDialogs();
    ConnectSession();

    // The search box is parented to this window, which owns it.
    new SearchBox(ui->txtSearch, m_links, this);
    // Both widgets are filtered, but eventFilter takes only the about widget's paint events; every
    // other event passes to the base class.
    for (QObject *o : std::initializer_list<QObject *> { ui->picUserAvatar, ui->aboutWidget })
        o->installEventFilter(this);

    // The back ends are in place before InitConfig and any later sign-in.
    SetDesktopState(DesktopState::Create());
    SetDesktopCapture(DesktopCapture::Create());

    // InitConfig runs again each time the preferences are applied.
    InitConfig();
    m_misc.Tray().setToolTip("KestrelWorkshop Client Team Room");
    ChangeStatus(RosterManager::STATUS_ONLINE);
    m_offlineStorage.SetStorageFile(OfflineStorage::DefaultStorageFile());
    // Whether the service answers, as every request finds it, decides when the store's upload
    // pass may run.
    for (RestAPI *api : { &m_rosterApi, &m_sideApi })
        connect(
            api, &RestAPI::ServiceReached, &m_offlineStorage, &OfflineStorage::OnServiceReached);
    // The network checker is given the service host again after the offline store has been set up.
    m_networkChecker.SetHost(NetworkChecker::ServiceHost());

    // The header is laid out and the signed-in panels stay hidden until a sign-in completes.
    m_panels.LayoutHeader();
    m_panels.ShowSignedOut();
}

void RosterWindow::OpenActionLog()
{
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    // The log file sits in the configured log folder and is named after the application, with a
    // ".log" suffix.
    m_actionLog.SetPath(settings.logLocation + "/" + QCoreApplication::applicationName() + ".log");
    m_actionLog.SetEnabled(true);
    m_actionLog.SetSizeLimit(settings.totalLogSize);
    m_actionLog.Write(99);
}

void RosterWindow::BuildMenus()
{
    // The menu bar is never shown; its menus and actions are reused by the user status menu.
    ui->menuBar->hide();
    m_userStatusMenu.Attach(ui->lblUserStatus,
        { ui->menuChat_status, ui->actionMemo, ui->menuSelect_team, ui->actionTrackingTime });
}

RosterWindow::~RosterWindow()
{
    // Grabs and encodings in flight use this window's members.
    m_capture.WaitForGrabs();
    // This waits for every task in the global thread pool, not only the capture's, before members
    // are destroyed.
    QThreadPool::globalInstance()->waitForDone();
}

void RosterWindow::ConnectTray()
{
    TrayIcon &tray = m_misc.Tray();
    connect(&tray, &TrayIcon::OpenTeamRoom_Signal, this, &RosterWindow::OpenTeamRoom);
    connect(&tray, &TrayIcon::ChatStatusChange_Signal, this, &RosterWindow::ChangeStatus);
    connect(&tray, &TrayIcon::OpenMemo_Signal, this, &RosterWindow::on_actionMemo_triggered);
    connect(&tray, &TrayIcon::SelectTeam_Signal, this, &RosterWindow::ChangeTeam);
    connect(&tray, &TrayIcon::TrackingTime_Signal, this, &RosterWindow::on_btnTimeControl_released);
    connect(&tray, &TrayIcon::LastSnapshot_Signal, this,
        &RosterWindow::on_actionLast_snapshot_triggered);
    connect(&tray, &TrayIcon::SingOut_Signal, this, &RosterWindow::SignOut);
    connect(&tray, &TrayIcon::ExitApp_Singal, this, &RosterWindow::ExitApp);
    connect(&tray, &TrayIcon::ShowOfflineUsers_Signal, this,
        &RosterWindow::on_actionShow_offline_users_triggered);
    connect(&tray, &TrayIcon::ShowGroups_Signal, this,
        &RosterWindow::on_actionGroup_users_by_team_triggered);
    connect(&tray, &TrayIcon::ExpandAll_Signal, this, &RosterWindow::on_actionExpand_all_triggered);
    connect(
        &tray, &TrayIcon::CollapseAll_Signal, this, &RosterWindow::on_actionCollapse_all_triggered);
}

void RosterWindow::ConnectDialogs()
{
    connect(&m_misc.MemoDialog(), &Memo::MemoIsChanged, this, &RosterWindow::SetMemo);
    connect(&m_misc.MemoDialog(), &Memo::MemoIsCanceled, this, &RosterWindow::MemoIsCanceled);
    connect(&m_popup, &popupWindow::OnPopupWindowClose, this, &RosterWindow::SaveScreenshot);
    connect(&m_popup, &popupWindow::OnMemoCall, this, &RosterWindow::on_actionMemo_triggered);
    connect(&m_popup, &popupWindow::OnDiscardButtonClick, this, &RosterWindow::ResetWorkingTime);
    // A discard in the popup resets the working time and also tells the capture controller.
    connect(&m_popup, &popupWindow::OnDiscardButtonClick, &m_capture, &CaptureController::Discarded);
    connect(&m_misc.StopReminderDialog(), &StopReminder::OnStartTrackingTime_Signal, this,
        &RosterWindow::on_actionTrackingTime_triggered);
    connect(&m_misc.StopReminderDialog(), &StopReminder::OnChangeMemo_Signal, this,
        &RosterWindow::on_actionMemo_triggered);
    connect(&m_misc.MemoReminderDialog(), &RemindDialog::CallMemoDialog, &m_misc.MemoDialog(),
        &QWidget::show);
    connect(
        &m_misc.SignInDialog(), &AuthDialog::OnAuthComplete, this, &RosterWindow::OnAuthCompete);
    const QList<QLabel *> links { ui->lblAcademy, ui->lblPostJob, ui->lblFindContractors,
        ui->lblMyMail };
    // Each link label's activated path is opened through the web links helper.
    for (QLabel *link : links) {
        connect(link, &QLabel::linkActivated, this,
            [this](const QString &path) { m_links.OpenPath(path); });
    }
    // The row menu's conversation has no member attached, so StartConversation runs with no
    // arguments.
    connect(
        &m_rosterView, &RosterView::ConversationWithCurrent, this, [this] { StartConversation(); });
    connect(&m_rosterView, &RosterView::ConversationWith, this,
        [this](const RosterManager::ROSTER_ITEM &member) { StartConversation(member); });
    connect(&m_misc, &MiscFunctions::ShortcutActivated, this, &RosterWindow::ShortcutActivated);
    ConnectComponents();
}

void RosterWindow::ConnectComponents()
{
    Preferences &preferences = m_misc.PreferencesDialog();
    connect(&preferences, &Preferences::OnSettingsApply, this, &RosterWindow::InitConfig);
    connect(&preferences, &Preferences::StopStartLoggingRequest, this,
        &RosterWindow::StartOrStopLogging);
    // When counting is unavailable, the keyboard warning is asked to show if needed.
    connect(&m_misc, &MiscFunctions::CountingUnavailable, this,
        [this] { m_keyboardWarning.ShowIfNeeded(false); });
    connect(&m_updateChecker, &UpdateChecker::StartDownloadUpdate, this,
        &RosterWindow::StartDownloadUpdate);
    connect(&m_updateChecker, &UpdateChecker::StopDownloadUpdate, this,
        &RosterWindow::StopDownloadUpdate);
    connect(&m_chat, &ChatController::ShowBalloon, this,
        [this](const QString &title, const QString &text, int ms) {
            m_misc.Tray().ShowBalloon(title, text, QSystemTrayIcon::Information, ms);
        });
    connect(&m_misc.Tray(), &QSystemTrayIcon::messageClicked, &m_chat,
        &ChatController::OnBalloonClicked);
    // The chat controller receives a function rather than a member, so it reads the current row
    // whenever it calls it.
    m_chat.SetCurrentMember([this] { return m_rosterView.CurrentMember(); });
    connect(&m_snap, &SnapController::ActionLogLine, this,
        [this](const QString &text) { m_actionLog.Write(text); });
    connect(&m_snap, &SnapController::PreferencesRequest, this,
        &RosterWindow::on_actionPreferences_triggered);
    m_snap.SetSamples(&m_misc.SamplesCopy());
}

void RosterWindow::ConnectSession()
{
    // Both APIs share the same handlers, so the answer switches below see states from either one.
    for (RestAPI *api : { &m_rosterApi, &m_sideApi }) {
        connect(api, &RestAPI::ApiDataOk, this, &RosterWindow::ApiDataOk);
        connect(api, &RestAPI::ApiDataError, this, &RosterWindow::ApiDataError);
        connect(api, &RestAPI::NetworkManagerLogSignal, this, &RosterWindow::ApiLog);
    }
    connect(
        &m_offlineStorage, &OfflineStorage::NetworkManagerLogSignal, this, &RosterWindow::ApiLog);
    connect(&m_session, &TrackingSession::TrackingChanged, &m_capture,
        &CaptureController::OnTrackingChanged);
    connect(&m_session, &TrackingSession::TrackingChanged, this, &RosterWindow::OnTrackingChanged);
    // A refused start puts the panels and list back into the not-tracking view.
    connect(
        &m_teamSelector, &TeamSelector::StartRefused, this, [this] { OnTrackingChanged(false); });
    connect(&m_session, &TrackingSession::StatusChanged, this,
        [this](RosterManager::STATUS status) { m_panels.ShowStatus(status); });
    connect(&m_capture, &CaptureController::ScreenshotSaved, this, &RosterWindow::ScreenshotSaved);
    connect(&m_capture, &CaptureController::CaptureReady, this, &RosterWindow::CaptureReady);
    connect(&m_capture, &CaptureController::LastSnapshotEnabled, this,
        &RosterWindow::EnableLastSnapshot);
    connect(&m_presence, &PresenceMonitor::CountTextChanged, ui->statusText, &QLabel::setText);
    connect(&m_refresher, &RosterRefresher::MembersLoaded, this, &RosterWindow::RebuildTeamCombo);
    // The presence check reads both counts through these callbacks when it needs them.
    m_presence.SetGroupCount([this] { return ui->cmbCurrentCompany->count(); });
    m_presence.SetChatCount([this] { return m_chat.OpenChatWindowCount(); });
    // Both counts tell their changes, so the presence check needs no tick for them.
    connect(&m_chat, &ChatController::OpenChatWindowCountChanged, &m_presence,
        &PresenceMonitor::CountsChanged);
    // Rows added, removed or reset in the team box's model all count as a change of the group
    // count.
    const QAbstractItemModel *teams = ui->cmbCurrentCompany->model();
    connect(teams, &QAbstractItemModel::rowsInserted, &m_presence, &PresenceMonitor::CountsChanged);
    connect(teams, &QAbstractItemModel::rowsRemoved, &m_presence, &PresenceMonitor::CountsChanged);
    connect(teams, &QAbstractItemModel::modelReset, &m_presence, &PresenceMonitor::CountsChanged);
    m_presence.SetCountsSignalled(true);
}

void RosterWindow::SetDesktopState(std::unique_ptr<DesktopState> state)
{
    m_desktopState = std::move(state);
    // The window owns the state object; the presence monitor and capture controller only keep its
    // raw pointer.
    m_presence.SetDesktopState(m_desktopState.get());
    m_capture.SetDesktopState(m_desktopState.get());
}

void RosterWindow::SetDesktopCapture(std::unique_ptr<DesktopCapture> capture)
{
    // A grab in flight reads the old back end.
    m_capture.WaitForGrabs();
    QThreadPool::globalInstance()->waitForDone();
    m_desktopCapture = std::move(capture);
    m_capture.SetDesktopCapture(m_desktopCapture.get());
    // The snap helper and the capture controller share the same back end.
    m_snap.SetCapture(m_desktopCapture.get());
}

// ---------------------------------------------------------------- lifecycle

void RosterWindow::ShowSignIn()
{
    // The tray loses its tooltip and signed-in state before the sign-in dialog replaces the
    // window.
    m_misc.Tray().setToolTip(QString());
    m_misc.Tray().SetSignedIn(false);
    m_misc.SignInDialog().show();
    hide();
}

void RosterWindow::SignOut()
{
    m_actionLog.Write(102);
    // The presence check and refresher timers stop before the session is ended.
    m_presence.Stop();
    m_refresher.Stop();
    // A sign-out while tracking runs the full stop first (stop notice, hooks removed).
    m_session.SignOut();
    m_chat.OnSignOut();
    m_capture.ScreenshotTimer().stop();
    // The roster view empties its team box, list and model.
    m_rosterView.Clear();

    TrayIcon &tray = m_misc.Tray();
    // An empty list leaves the tray with no teams to offer.
    tray.RebuildTeams({});
    tray.SetSignedIn(false);
    m_teamSelector.ClearTeam();
    // While signed out, the status is set to do-not-disturb.
    ChangeStatus(RosterManager::STATUS_DND);
    tray.setToolTip("KestrelWorkshop Client");

    m_panels.HideSignedIn();
    // The memo is cleared with an empty text and a zero.
    SetMemo(QString(), 0);
    m_actionLog.Write(102);

    // Auto sign-in is turned off so the dialog waits for the user instead of signing straight back
    // in.
    m_misc.SignInDialog().SetAutoSignIn(false);
    m_misc.SignInDialog().show();
    // close goes through closeEvent, which hides the window rather than destroying it.
    close();
}

void RosterWindow::closeEvent(QCloseEvent *event)
{
    m_actionLog.Write("Try to close\\hide window");
    // The placement is saved on every close, and OnAuthCompete restores it.
    WindowPlacement::Save(*this);
    // Without a tray nothing could bring a hidden window back: keep it in the task bar.
    if (m_session.IsSignedIn() && !QSystemTrayIcon::isSystemTrayAvailable())
        showMinimized();
    else
        hide();
    m_actionLog.Write("Window is hidden");
    // Ignoring the event keeps the window alive; only the tray's exit action ends the application.
    event->ignore();
}

// ---------------------------------------------------------------- configuration and layout

void RosterWindow::InitConfig()
{
    // The style sheet is reapplied to the window and the popup whenever the settings are applied.
    ApplyStyleSheet(this, ":/design/mac.qss");
    ApplyStyleSheet(&m_popup, ":/design/mac.qss");
    m_actionLog.Write(107);
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    const RosterAppearance appearance = RosterAppearance::FromSettings(settings);
    m_listManager.SetAppearance(appearance);
    m_actionLog.SetSizeLimit(settings.totalLogSize);
    m_actionLog.Write(108);
    // The log line is written only when hot keys were registered from the settings.
    if (m_misc.HotKeys().RegisterFromSettings(settings))
        m_actionLog.Write(109);
    // This runs on every settings apply, so applying the preferences with this option set
    // minimizes the window.
    if (settings.startMinimized)
        showMinimized();
    ui->lblUserName->setFont(RosterAppearance::MakeFont(appearance.member.nameFont));
    // The redraw makes the list use the new appearance.
    m_rosterView.Redraw();
}

void RosterWindow::showEvent(QShowEvent *event)
{
    // The header is laid out before the window appears, so it does not show with a stale layout.
    m_panels.LayoutHeader();
    QMainWindow::showEvent(event);
}

void RosterWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // A hide from the window system, such as a minimize, keeps the native window; only hides made
    // by the application go further.
    if (event->spontaneous())
        return;
    // Hidden in the tray: the native window and its pixels are given back; the next show makes
    // them again where the window stood.
    QTimer::singleShot(0, this, [this] {
        // The window may have been shown again in the meantime, or may never have had a native
        // window.
        if (!isHidden() || !testAttribute(Qt::WA_WState_Created))
            return;
        const QList<QWidget *> children = findChildren<QWidget *>();
        // A visible top-level child, such as an open dialog, keeps the native window alive.
        if (std::any_of(children.begin(), children.end(),
                [](const QWidget *w) { return w->isWindow() && w->isVisible(); }))
            return;
        destroy();
    });
}

void RosterWindow::resizeEvent(QResizeEvent *event)
{
    m_actionLog.Write("Start window resize event");
    QMainWindow::resizeEvent(event);
    m_panels.LayoutHeader();
    m_actionLog.Write("End window resize event");
}

bool RosterWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true means the about widget's own painting never runs; PaintAbout draws it
    // instead.
    if (watched == ui->aboutWidget && event->type() == QEvent::Paint) {
        PaintAbout();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void RosterWindow::PaintAbout()
{
    // The roster's scroll bar width is passed so the about panel can allow for it.
    AboutPanel::Paint(ui->aboutWidget, ui->lblKestrelAboutText, m_listManager.GroupAppearance(),
        ui->lstRoster->verticalScrollBar()->width(), m_sideAnswers.AboutTitle());
}

// ---------------------------------------------------------------- left panel and links

void RosterWindow::on_actionProfile_triggered()
{
    m_links.OpenProfile(m_rosterApi.GetSecurityUserInfo().memberId);
}

void RosterWindow::on_lstTeamWorkTools_itemClicked(QListWidgetItem *item)
{
    // A null item launches with an empty string, and the selection is cleared so the same tool can
    // be clicked again.
    m_links.LaunchTool(item ? item->data(Qt::UserRole).toString() : QString());
    ui->lstTeamWorkTools->clearSelection();
}

void RosterWindow::on_btnAboutKWS_released()
{
    m_actionLog.Write("Show about dialog");
    // This toggles between the roster and the about page: from page 1 it goes to 0, from any other
    // page to 1.
    ui->showArea->setCurrentIndex(ui->showArea->currentIndex() == 1 ? 0 : 1);
    m_actionLog.Write("Show about dialog - success");
}

void RosterWindow::on_btnTeamWorksTools_clicked()
{
    m_actionLog.Write("Show team work tools");
    // This toggles the same way with page 3, the team work tools.
    ui->showArea->setCurrentIndex(ui->showArea->currentIndex() == 3 ? 0 : 3);
    m_actionLog.Write("Show team work tools - success");
}

void RosterWindow::on_btnRoomView_clicked()
{
    ui->showArea->setCurrentIndex(0);
}

void RosterWindow::on_btnCurrentStatus_clicked()
{
    // The menu opens at the button's top-right corner, in screen coordinates.
    ui->menuStatus->popup(
        ui->btnCurrentStatus->mapToGlobal(ui->btnCurrentStatus->rect().topRight()));
}

void RosterWindow::on_btnMyTools_clicked()
{
    ui->menuTools->popup(ui->btnMyTools->mapToGlobal(ui->btnMyTools->rect().topRight()));
}

void RosterWindow::OpenTeamRoom()
{
    m_actionLog.Write("Show team room window");
    // A window that is already showing is only activated and raised; a hidden or minimized one is
    // restored with showNormal.
    if (isVisible() && !isMinimized()) {
        activateWindow();
        show();
        raise();
        m_actionLog.Write("Show team room window was successed");
    } else {
        activateWindow();
        showNormal();
        raise();
    }
}

void RosterWindow::StartOrStopLogging()
{
    // Each call flips logging; the line is written while logging is still on before it is
    // disabled, and after it is enabled again.
    if (m_actionLog.IsEnabled()) {
        m_actionLog.Write("Disable logs by user");
        m_actionLog.SetEnabled(false);
    } else {
        m_actionLog.SetEnabled(true);
        m_actionLog.Write("Enable warning window");
    }
}

void RosterWindow::StartDownloadUpdate()
{
    // During an update download the window and tray icon are hidden; StopDownloadUpdate shows both
    // again.
    hide();
    m_misc.Tray().hide();
}

void RosterWindow::StopDownloadUpdate()
{
    show();
    m_misc.Tray().show();
}

void RosterWindow::ShortcutActivated(int tagValue)
{
    using Action = void (RosterWindow::*)();
    // The shortcut tag is an index into this table, so its order must match the tags; tag 3 runs
    // StopTrackingTime and tag 9 snaps display 3.
    static const Action actions[]
        = { &RosterWindow::TrayDoubleClick, &RosterWindow::on_actionPreferences_triggered,
              &RosterWindow::on_actionMemo_triggered, &RosterWindow::StopTrackingTime,
              &RosterWindow::StartTrackingTime, &RosterWindow::on_actionLast_snapshot_triggered,
              &RosterWindow::on_actionSnap_the_whole_desktop_triggered,
              &RosterWindow::on_actionSnap_1_display_triggered,
              &RosterWindow::on_actionSnap_2_display_triggered,
              &RosterWindow::on_actionSnap_3_display_triggered };
    // Shortcuts do nothing while signed out, and tags outside 0 to 9 are ignored.
    if (m_session.IsSignedIn() && tagValue >= 0 && tagValue < int(std::size(actions)))
        (this->*actions[tagValue])();
}

void RosterWindow::TrayDoubleClick()
{
    m_misc.Tray().OnTrayDoubleClick(QSystemTrayIcon::DoubleClick);
}

// ---------------------------------------------------------------- signed-in state

void RosterWindow::OnAuthCompete(QString userName, RestAPI::SecurityUserInfo userInfo)
{
    // The window is shown before the session and helpers start, so their updates land in a visible
    // window.
    show();
    m_misc.MemoDialog().SetUserInfo(userName, QString());
    m_session.SignIn(userName);
    m_actionLog.Write(101, userName);

    // The user's security info is stored on the roster API before the refresher's first teams
    // request.
    m_rosterApi.SetSecurityUserInfo(userInfo);
    m_sideAnswers.Request(userInfo);
    m_refresher.Begin();
    m_misc.SetRosterApi(&m_rosterApi);

    // The user's name is shown as sign-in starts; ShowSignedIn below completes the panels.
    m_panels.ShowUser(userInfo.fullName);

    m_presence.Start();
    ui->showArea->setCurrentIndex(0);

    m_misc.Tray().SetSignedIn(true);
    m_misc.Tray().AttachContextMenu();

    ChangeStatus(RosterManager::STATUS_ONLINE);
    // The redraw uses the tray's current view options for the new session.
    m_rosterView.Redraw();

    m_chat.OnSignedIn(userInfo);
    m_snap.SetUserName(userName);
    m_snap.SetApi(&m_rosterApi);

    ui->lstRoster->setFocus();
    ui->menuScreensnap->setEnabled(false);
    // The first row, if there is one, becomes current so the row menu has a member to act on.
    if (ui->lstRoster->count() > 0)
        ui->lstRoster->setCurrentRow(0);

    m_teamSelector.ClearTeam();
    m_session.StartStopReminderCheck();
    m_panels.ShowSignedIn(userInfo);

    m_updateChecker.CheckOnSignIn();
    // Placement is restored last, after the window has been shown and filled.
    WindowPlacement::Restore(*this);
}

void RosterWindow::ApiDataOk(RestAPI::ApiState currentState, QVariant arg)
{
    // The side answers see a state only when the refresher did not take it; a state taken by
    // either stops here.
    if (m_refresher.HandleAnswer(currentState)
        || m_sideAnswers.Handle(currentState, arg, m_session.IsTracking()))
        return;
    switch (currentState) {
    case RestAPI::GetTeamsState:
        // A teams answer fills the team selector, shows the roster instead of the no-teams note,
        // and enables tracking.
        m_teamSelector.TeamsLoaded(m_rosterApi.GetRosterGroups());
        m_panels.ShowRoster(true);
        m_teamSelector.EnableTracking(true);
        break;
    case RestAPI::ScreensnapUpload:
        ShortUrlNotice::Show(arg.toString(), m_popup, m_actionLog);
        break;
    case RestAPI::ScreenshotUpload:
        // The answer's integer argument is passed on with the success flag.
        m_capture.UploadAnswered(true, arg.toInt());
        break;
    default:
        break;
    }
}

void RosterWindow::ApiDataError(RestAPI::ApiState currentState, QVariant arg)
{
    // A network error or a failed teams request shows the no-teams note and disables tracking.
    if (currentState == RestAPI::NetworkErrorState || currentState == RestAPI::GetTeamsState) {
        m_panels.ShowRoster(false);
        m_teamSelector.EnableTracking(false);
        if (currentState == RestAPI::NetworkErrorState)
            m_actionLog.Write(105);
    }
    // A diary upload that fails (or finds no network as it starts) keeps the capture in the
    // offline store.
    if (currentState == RestAPI::ScreenshotUpload)
        m_capture.UploadAnswered(false, arg.toInt());
    else if (currentState == RestAPI::NetworkErrorState)
        m_capture.NetworkFailed();
    // Every failure is logged with its state as a number.
    m_actionLog.Write("Api query failed: Api state: " + QString::number(int(currentState)));
}

// ---------------------------------------------------------------- tracking and status

void RosterWindow::OnTrackingChanged(bool tracking)
{
    // The panels and the list follow the new tracking state; the user picture follows the
    // session's own state.
    m_panels.ShowTracking(tracking);
    m_listManager.SetTracking(tracking);
    m_sideAnswers.ShowUserPicture(m_session.IsTracking());
}

void RosterWindow::EnableLastSnapshot(bool enable)
{
    // The menu action and the tray entry are enabled and disabled together.
    ui->actionLast_snapshot->setEnabled(enable);
    m_misc.Tray().EnableLastSnapshot(enable);
}

// ---------------------------------------------------------------- capture

void RosterWindow::on_actionLast_snapshot_triggered()
{
    m_actionLog.Write("Get last snapshot info");
    LastSnapshot &dialog = m_misc.LastSnapshotDialog();
    // The dialog is filled with the stored screenshot info, team and user before it is shown.
    dialog.SetSnapshot(m_misc.ScreenshotInfo(), m_misc.TeamName(), m_misc.UserName());
    dialog.activateWindow();
    dialog.showNormal();
}

void RosterWindow::Snap(int display)
{
    // Snaps need a signed-in session; otherwise nothing happens.
    if (!m_session.IsSignedIn())
        return;
    m_snap.SetTeam(m_misc.TeamId(), m_misc.TeamName());
    // Display 0 means the whole desktop, and any other number snaps that display: Snap(2) calls
    // SnapDisplay(2).
    if (display == 0)
        m_snap.SnapWholeDesktop();
    else
        m_snap.SnapDisplay(display);
}
