#include "rosterwindow.h"

#include "apilogwriter.h"
#include "desktopcapture.h"
#include "desktopstate.h"
#include "intervals.h"
#include "reminders.h"
#include "rosterroles.h"
#include "settingsprovider.h"
#include "stylesheet.h"
#include "ui_rosterwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QHostInfo>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>
#include <QtConcurrent>

namespace {

const char *const TeamIdProperty = "PropertyIDForIDStorage";

QByteArray EncodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

RosterWindow::RosterWindow(QWidget *parent)
    : QMainWindow(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::RosterWindow>())
    , m_rosterApi(QString(), QString())
    , m_sideApi(QString(), QString())
    , m_offlineStorage(nullptr, QStringLiteral("offlineStorage.bin"))
    , m_networkChecker(nullptr, NetworkChecker::ServiceHost(), 0)
{
    ui->setupUi(this);
    m_delegate = new RosterDelegate(ui->lstRoster);
    ui->lstRoster->setItemDelegate(m_delegate);
    m_listManager.SetListWidget(ui->lstRoster);
    m_listManager.SetModel(&m_roster);
    m_listManager.SetTeamsComboBox(ui->cmbCurrentCompany);
    connect(&m_listManager, &ListWidgetManager::ActionLogEntry, this,
        [this](const QString &text) { m_actionLog.Write(text); });
    connect(&m_listManager, &ListWidgetManager::TeamCountChanged, &m_teamCount, &QLabel::setText);

    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    m_actionLog.SetPath(settings.logLocation + "/" + QCoreApplication::applicationName() + ".log");
    m_actionLog.SetEnabled(true);
    m_actionLog.SetSizeLimit(settings.totalLogSize);
    m_actionLog.Write(99);

    ui->menuBar->hide();
    // Chat, preferences and the snap editor come with their own components; until then their
    // entries are shown disabled.
    m_rosterMenu.addAction(tr("Start  conversation"))->setEnabled(false);
    ui->actionPreferences->setEnabled(false);
    ui->actionSnap_the_whole_desktop->setEnabled(false);
    ui->actionSnap_1_display->setEnabled(false);
    m_rosterMenu.addAction(tr("Work diary..."), this, &RosterWindow::onWorkDiary);
    m_userStatusMenu.addMenu(ui->menuChat_status);
    m_userStatusMenu.addAction(ui->actionMemo);
    m_userStatusMenu.addMenu(ui->menuSelect_team);
    m_userStatusMenu.addAction(ui->actionTrackingTime);

    // Timers (the stop reminder's is connected where it is armed).
    m_rosterRefreshTimer.setInterval(Intervals::Scaled(Intervals::RosterRefresh));
    m_workingTimeTimer.setInterval(Intervals::Scaled(Intervals::WorkingTime));
    m_avatarsTimer.setInterval(Intervals::Scaled(Intervals::Avatars));
    m_activityPicturesTimer.setInterval(Intervals::Scaled(Intervals::ActivityPictures));
    m_memoReminderTimer.setSingleShot(false);
    connect(&m_screenshotTimer, &QTimer::timeout, this, &RosterWindow::GetScreenshot);
    connect(&m_stateCheckerTimer, &QTimer::timeout, this, &RosterWindow::StateChecker);
    connect(&m_memoReminderTimer, &QTimer::timeout, this, &RosterWindow::OnMemoReminderTimer);
    connect(&m_rosterRefreshTimer, &QTimer::timeout, this, &RosterWindow::RestTimer);
    connect(&m_workingTimeTimer, &QTimer::timeout, this, &RosterWindow::OnWorkingTimeTimerTimeout);
    connect(&m_avatarsTimer, &QTimer::timeout, this, &RosterWindow::AvatarsTimer);
    connect(&m_activityPicturesTimer, &QTimer::timeout, this, &RosterWindow::ScreensTimer);
    connect(&m_stopReminderTimer, &QTimer::timeout, this, &RosterWindow::OnStopTimerReminder);

    // Tray.
    TrayIcon &tray = m_misc.trayIcon;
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

    connect(ui->menuSelect_team, &QMenu::triggered, this, &RosterWindow::OnMenuTeamsClick);

    // Dialogs.
    connect(&m_misc.memoDialog, &Memo::MemoIsChanged, this, &RosterWindow::SetMemo);
    connect(&m_misc.memoDialog, &Memo::MemoIsCanceled, this, &RosterWindow::MemoIsCanceled);
    connect(&m_popup, &popupWindow::OnPopupWindowClose, this, &RosterWindow::SaveScreenshot);
    connect(&m_popup, &popupWindow::OnMemoCall, this, &RosterWindow::on_actionMemo_triggered);
    connect(&m_popup, &popupWindow::OnDiscardButtonClick, this, &RosterWindow::ResetWorkingTime);
    connect(&m_misc.stopReminder, &StopReminder::OnStartTrackingTime_Signal, this,
        &RosterWindow::on_actionTrackingTime_triggered);
    connect(&m_misc.stopReminder, &StopReminder::OnChangeMemo_Signal, this,
        &RosterWindow::on_actionMemo_triggered);
    connect(
        &m_misc.remindDialog, &RemindDialog::CallMemoDialog, &m_misc.memoDialog, &QWidget::show);

    // Service clients.
    for (RestAPI *api : { &m_rosterApi, &m_sideApi }) {
        connect(api, &RestAPI::ApiDataOk, this, &RosterWindow::ApiDataOk);
        connect(api, &RestAPI::ApiDataError, this, &RosterWindow::ApiDataError);
        connect(api, &RestAPI::NetworkManagerLogSignal, this, &RosterWindow::ApiLog);
    }

    connect(
        &m_offlineStorage, &OfflineStorage::NetworkManagerLogSignal, this, &RosterWindow::ApiLog);
    connect(&m_misc.authDialog, &AuthDialog::OnAuthComplete, this, &RosterWindow::OnAuthCompete);
    connect(&m_misc.exitConfirm, &ExitConfirm::ExitConfirm_Signal, this, &RosterWindow::ExitApp);
    connect(&m_misc.exitConfirm, &ExitConfirm::ExitCanceled_Signal, this,
        [this] { exitConfirmShown = false; });
    const QList<QLabel *> links { ui->lblAcademy, ui->lblPostJob, ui->lblFindContractors,
        ui->lblMyMail };
    for (QLabel *link : links) {
        connect(link, &QLabel::linkActivated, this, [this](const QString &path) {
            m_misc.openLink(SettingsProvider::Instance()->GetServiceSettings().webUrl + path);
        });
    }

    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, &RosterWindow::EnabledEditors);
    connect(m_delegate, &RosterDelegate::OnItemClickAction, this, &RosterWindow::OnItemMenuRequest);
    connect(&m_misc, &MiscFunctions::ShortcutActivated, this, &RosterWindow::ShortcutActivated);

    for (QObject *o : std::initializer_list<QObject *> {
             ui->txtSearch, ui->picUserAvatar, ui->lblUserStatus, ui->aboutWidget })
        o->installEventFilter(this);

    m_desktopState = DesktopState::Create();
    m_desktopCapture = DesktopCapture::Create();

    InitConfig();
    m_misc.trayIcon.setToolTip("KestrelWorkshop Client Team Room");
    ChangeStatus(RosterManager::STATUS_ONLINE);
    m_offlineStorage.SetStorageFile(OfflineStorage::DefaultStorageFile());
    m_networkChecker.SetHost(NetworkChecker::ServiceHost());
    networkAvailable = m_networkChecker.IsOnline();

    HeaderLayout();
    EmptySelectTeamMenu();
    // Signed out: panels hidden until sign-in.
    ui->leftPanelWidget->setEnabled(false);
    ui->userPanelWidget->hide();
    ui->lstRoster->hide();
    ui->menuScreensnap->setEnabled(false);
}

RosterWindow::~RosterWindow()
{
    // Grabs and encodings in flight use this window's members.
    QThreadPool::globalInstance()->waitForDone();
}

void RosterWindow::SetDesktopState(std::unique_ptr<DesktopState> state)
{
    m_desktopState = std::move(state);
}

void RosterWindow::SetDesktopCapture(std::unique_ptr<DesktopCapture> capture)
{
    m_desktopCapture = std::move(capture);
}

// ---------------------------------------------------------------- lifecycle

void RosterWindow::ShowSignIn()
{
    isSignedIn = false;
    m_misc.trayIcon.setToolTip(QString());
    m_misc.trayIcon.SetSignedIn(false);
    m_misc.authDialog.show();
    hide();
}

void RosterWindow::SignOut()
{
    m_actionLog.Write(102);
    // A sign-out while tracking runs the full stop first (stop notice, hooks removed).
    if (isTracking) {
        notifyOnStop = false;
        StopTrackingTime();
    }
    m_screenshotTimer.stop();
    m_stopReminderTimer.stop();
    m_stateCheckerTimer.stop();
    m_memoReminderTimer.stop();
    m_rosterRefreshTimer.stop();
    m_activityPicturesTimer.stop();
    m_workingTimeTimer.stop();
    ResetWorkingTime();
    isSignedIn = false;
    isTracking = false;
    ui->cmbCurrentCompany->clear();
    ui->lstRoster->clear();
    m_roster.Clear();

    TrayIcon &tray = m_misc.trayIcon;
    tray.SetTracking(false);
    tray.MarkTeam(QString());
    tray.RebuildTeams({});
    tray.SetSignedIn(false);
    ChangeTeam(QString());
    ChangeStatus(RosterManager::STATUS_DND);
    tray.setToolTip("KestrelWorkshop Client");

    ui->cmbCurrentCompany->hide();
    firstRosterLoad = true;
    ui->userPanelWidget->hide();
    ui->lblUserName->hide();
    ui->lblUserStatus->hide();
    ui->line->hide();
    SetMemo(QString(), 0);
    ui->lstRoster->verticalScrollBar()->hide();
    ui->lstRoster->horizontalScrollBar()->hide();
    ui->lstRoster->hide();
    ui->leftPanelWidget->setEnabled(false);
    ui->menuScreensnap->setEnabled(false);
    m_actionLog.Write(102);

    m_misc.authDialog.SetAutoSignIn(false);
    m_misc.authDialog.show();
    close();
}

void RosterWindow::ExitApp()
{
    if (exitConfirmShown) {
        exitConfirmShown = false;
        m_actionLog.Write(100);
        QCoreApplication::quit();
        return;
    }
    if (SettingsProvider::Instance()->GetSettings().confirmAtExit) {
        exitConfirmShown = true;
        m_actionLog.Write("Show exit confirm");
        m_misc.exitConfirm.setWindowModality(Qt::ApplicationModal);
        m_misc.exitConfirm.show();
        m_actionLog.Write("Show exit confirm - ok");
        return;
    }
    m_actionLog.Write(100);
    QCoreApplication::quit();
}

void RosterWindow::closeEvent(QCloseEvent *event)
{
    m_actionLog.Write("Try to close\\hide window");
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    SettingsProvider::Instance()->SaveWindowGeometry(
        QRect(frame.left(), frame.top(), client.width(), client.height()));
    // Without a tray nothing could bring a hidden window back: keep it in the task bar.
    if (isSignedIn && !QSystemTrayIcon::isSystemTrayAvailable())
        showMinimized();
    else
        hide();
    m_actionLog.Write("Window is hidden");
    event->ignore();
}

void RosterWindow::on_actionClose_triggered()
{
    close();
}
void RosterWindow::on_actionSign_out_triggered()
{
    SignOut();
}

// ---------------------------------------------------------------- configuration and layout

void RosterWindow::InitConfig()
{
    ApplyStyleSheet(this, ":/design/mac.qss");
    ApplyStyleSheet(&m_popup, ":/design/mac.qss");
    m_actionLog.Write(107);
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    const RosterAppearance appearance = RosterAppearance::FromSettings(settings);
    m_listManager.SetAppearance(appearance);
    m_actionLog.SetSizeLimit(settings.totalLogSize);
    m_actionLog.Write(108);
    // Global hot keys come with their own component; nothing is registered yet.
    m_actionLog.Write(109);
    if (settings.startMinimized)
        showMinimized();
    ui->lblUserName->setFont(RosterAppearance::MakeFont(appearance.member.nameFont));
    RedrawRoster();
}

void RosterWindow::HeaderLayout()
{
    PlaceTimeState();
    ui->statusText->setFixedHeight(ui->statusText->fontMetrics().height() + 6);
    ui->lblNoTeams->adjustSize();
}

void RosterWindow::PlaceTimeState()
{
    ui->lblTimeState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->lblTimeState->adjustSize();
}

void RosterWindow::EmptySelectTeamMenu()
{
    // At construction this removes the form's placeholder entry.
    ui->menuSelect_team->clear();
}

void RosterWindow::showEvent(QShowEvent *event)
{
    HeaderLayout();
    QMainWindow::showEvent(event);
}

void RosterWindow::resizeEvent(QResizeEvent *event)
{
    m_actionLog.Write("Start window resize event");
    QMainWindow::resizeEvent(event);
    HeaderLayout();
    m_actionLog.Write("End window resize event");
}

bool RosterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->txtSearch) {
        if (event->type() == QEvent::FocusIn)
            ui->txtSearch->clear();
        else if (event->type() == QEvent::FocusOut)
            ui->txtSearch->setText(tr("Search"));
        else if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
            const QString keyword
                = QString::fromLatin1(QUrl::toPercentEncoding(ui->txtSearch->text()));
            m_misc.openLink(SettingsProvider::Instance()->GetServiceSettings().webUrl
                + "/Sites/1/Main/Brows_Jobs_Result.php?Filter_Keyword=" + keyword);
        }
    } else if (watched == ui->lblUserStatus && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_userStatusMenu.popup(ui->lblUserStatus->mapToGlobal(mouse->pos()));
    } else if (watched == ui->aboutWidget && event->type() == QEvent::Paint) {
        PaintAbout();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void RosterWindow::PaintAbout()
{
    QWidget *about = ui->aboutWidget;
    QPainter painter(about);
    painter.fillRect(about->rect(), Qt::white);
    const RosterAppearance::GROUP_APPEARANCE &group = m_listManager.GroupAppearance();
    const int rowHeight = 30;
    const int stripWidth = about->width() - ui->lstRoster->verticalScrollBar()->width();
    painter.fillRect(QRect(0, 0, stripWidth, rowHeight), group.background);
    const QPixmap arrow(":/design/groupExpand.png");
    const qreal dpr = arrow.devicePixelRatio();
    const int arrowWidth = int(arrow.width() / dpr);
    painter.drawPixmap(stripWidth - arrowWidth, 0, arrow);
    painter.setPen(group.textColor);
    const QFont font = RosterAppearance::MakeFont(group.font);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textTop = rowHeight / 2 - metrics.height() / 2;
    const QString title
        = metrics.elidedText(m_aboutTitle, Qt::ElideRight, about->width() - arrowWidth - 12);
    painter.drawText(QRect(12, textTop, about->width(), metrics.height()), Qt::AlignLeft, title);
    const QPixmap logo(":/design/kestrelworkshop_logo.png");
    const QSize logoSize = logo.size() / logo.devicePixelRatio();
    painter.drawPixmap(stripWidth / 2 - logoSize.width() / 2, 40, logo);
    ui->lblKestrelAboutText->setGeometry(10, 40 + logoSize.height() + 10, about->width() - 20,
        qMax(40, about->height() - (50 + logoSize.height()) - 10));
}

// ---------------------------------------------------------------- left panel and links

void RosterWindow::OpenWebPage(const QString &path, const QString &logText)
{
    m_actionLog.Write(logText);
    m_misc.openLink(SettingsProvider::Instance()->GetServiceSettings().webUrl + path);
    m_actionLog.Write(logText + " - success");
}

void RosterWindow::on_actionTime_logs_triggered()
{
    OpenWebPage("/Sites/1/Main/Work_DiaryLogs.php", "Open time logs");
}

void RosterWindow::on_actionMessage_center_triggered()
{
    OpenWebPage("/Sites/1/Main/My_Mail.php", "Open message center");
}

void RosterWindow::on_actionWork_diary_triggered()
{
    OpenWebPage("/Sites/1/Main/Work_Diary.php", "Open user work diary");
}

void RosterWindow::on_btnMyFinance_clicked()
{
    OpenWebPage("/Sites/1/Main/Financial_Activity.php", "Open financial activity");
}

void RosterWindow::on_actionProfile_triggered()
{
    OpenWebPage(
        QString("/Sites/1/Main/Profile.php?ID=%1").arg(m_rosterApi.GetSecurityUserInfo().memberId),
        "Open user profile");
}

void RosterWindow::on_lstTeamWorkTools_itemClicked(QListWidgetItem *item)
{
    m_actionLog.Write("Launch team work tool");
    if (item)
        m_misc.openLink(item->data(Qt::UserRole).toString());
    ui->lstTeamWorkTools->clearSelection();
    m_actionLog.Write("Launch team work tool - success");
}

void RosterWindow::on_btnAboutKWS_released()
{
    m_actionLog.Write("Show about dialog");
    ui->showArea->setCurrentIndex(ui->showArea->currentIndex() == 1 ? 0 : 1);
    m_actionLog.Write("Show about dialog - success");
}

void RosterWindow::on_btnAboutKWS_clicked() { }

void RosterWindow::on_btnTeamWorksTools_clicked()
{
    m_actionLog.Write("Show team work tools");
    ui->showArea->setCurrentIndex(ui->showArea->currentIndex() == 3 ? 0 : 3);
    m_actionLog.Write("Show team work tools - success");
}

void RosterWindow::on_btnRoomView_clicked()
{
    ui->showArea->setCurrentIndex(0);
}

void RosterWindow::on_btnCurrentStatus_clicked()
{
    ui->menuStatus->popup(
        ui->btnCurrentStatus->mapToGlobal(ui->btnCurrentStatus->rect().topRight()));
}

void RosterWindow::on_btnMyTools_clicked()
{
    ui->menuTools->popup(ui->btnMyTools->mapToGlobal(ui->btnMyTools->rect().topRight()));
}

void RosterWindow::on_lblUserStatus_customContextMenuRequested(const QPoint &pos)
{
    m_userStatusMenu.popup(ui->lblUserStatus->mapToGlobal(pos));
}

void RosterWindow::on_actionPreferences_triggered()
{
    // The preferences dialog comes with its own component; the entry stays disabled until then.
}

void RosterWindow::on_actionMemo_triggered()
{
    m_misc.memoDialog.SetUserInfo(m_misc.userName, m_misc.teamName);
    m_misc.memoDialog.setWindowModality(Qt::ApplicationModal);
    m_misc.memoDialog.show();
    m_misc.memoDialog.activateWindow();
    m_actionLog.Write(114);
}

void RosterWindow::OpenTeamRoom()
{
    m_actionLog.Write("Show team room window");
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
    hide();
    m_misc.trayIcon.hide();
}

void RosterWindow::StopDownloadUpdate()
{
    show();
    m_misc.trayIcon.show();
}

void RosterWindow::ShortcutActivated(int tagValue)
{
    if (!isSignedIn)
        return;
    switch (tagValue) {
    case 0:
        m_misc.trayIcon.OnTrayDoubleClick(QSystemTrayIcon::DoubleClick);
        break;
    case 1:
        on_actionPreferences_triggered();
        break;
    case 2:
        on_actionMemo_triggered();
        break;
    case 3:
        StopTrackingTime();
        break;
    case 4:
        StartTrackingTime();
        break;
    case 5:
        on_actionLast_snapshot_triggered();
        break;
    case 6:
        on_actionSnap_the_whole_desktop_triggered();
        break;
    case 7:
        on_actionSnap_1_display_triggered();
        break;
    case 8:
        on_actionSnap_2_display_triggered();
        break;
    case 9:
        on_actionSnap_3_display_triggered();
        break;
    default:
        break;
    }
}

void RosterWindow::ApiLog(QString text)
{
    ApiLogWriter::Write(text);
}

// ---------------------------------------------------------------- signed-in state

void RosterWindow::OnAuthCompete(QString userName, RestAPI::SecurityUserInfo userInfo)
{
    show();
    m_misc.userName = userName;
    m_misc.memoDialog.SetUserInfo(userName, QString());
    isSignedIn = true;
    m_actionLog.Write(101, userName);
    myStatus = RosterManager::STATUS_ONLINE;
    isTracking = false;
    firstRosterLoad = true;
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    if (settings.setReminderOnStop)
        StartStopReminderCheck();

    m_rosterApi.SetSecurityUserInfo(userInfo);
    m_sideApi.SetSecurityUserInfo(userInfo);
    m_sideApi.GetUserAvatar();
    m_sideApi.GetAbout();
    m_sideApi.GetTeamWorkTools();
    m_rosterApi.SetNeedAvatars(true);
    m_rosterApi.SetNeedScreenshots(true);
    m_rosterApi.GetTeams();
    m_misc.rosterApi = &m_rosterApi;

    ui->lblUserName->setText(userInfo.fullName);
    ui->line->show();
    ui->lstRoster->show();
    ui->lblNoTeams->hide();

    m_stateCheckerTimer.start(Intervals::Scaled(Intervals::StateChecker));
    ui->showArea->setCurrentIndex(0);

    m_misc.trayIcon.SetSignedIn(true);
    m_misc.trayIcon.AttachContextMenu();

    ChangeStatus(RosterManager::STATUS_ONLINE);
    RedrawRoster();

    m_actionLog.Write("Start connect to jabber server");
    // The chat client comes with its own component.

    ui->lstRoster->setFocus();
    ui->menuScreensnap->setEnabled(false);
    if (ui->lstRoster->count() > 0)
        ui->lstRoster->setCurrentRow(0);

    m_misc.trayIcon.SetTracking(false);
    m_misc.trayIcon.MarkTeam(QString());
    ChangeTeam(QString());
    StartStopReminderCheck();

    ui->lblUserName->show();
    ui->cmbCurrentCompany->show();
    ui->userPanelWidget->show();
    ui->userPanelWidget->setEnabled(true);
    ui->leftPanelWidget->setEnabled(true);
    ui->lstRoster->verticalScrollBar()->show();
    ui->lblUserStatus->show();
    ui->btnTimeControl->setEnabled(false);
    ui->btnAboutKWS->setEnabled(false);

    const int space = userInfo.lastWork.lastIndexOf(' ');
    ui->lblUserLastWorked->setText(
        tr("I LAST WORKED AT: ") + (space < 0 ? userInfo.lastWork : userInfo.lastWork.mid(space)));

    const QDate checked = settings.updateDate;
    if (!checked.isValid() || checked.daysTo(QDate::currentDate()) > 7) {
        m_actionLog.Write("Start cheking of updates");
        m_sideApi.GetUpdate();
    }

    const QRect g = settings.windowGeometry;
    if (g == QRect(0, 0, 304, 425) && !isMinimized()) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    } else {
        if (g.width() != 0 && g.height() != 0)
            resize(g.width(), g.height());
        move(g.left(), g.top());
    }
}

bool RosterWindow::IsNeedUpdate(const QString &current, const QString &offered)
{
    if (!offered.contains('.'))
        return false;
    auto parse = [](const QString &version, int *major, int *minor) {
        const int dot = version.indexOf('.');
        *major = version.left(dot).toInt();
        *minor = dot < 0 ? 0 : version.mid(dot + 1).toInt();
    };
    int offeredMajor, offeredMinor, currentMajor, currentMinor;
    parse(offered, &offeredMajor, &offeredMinor);
    parse(current, &currentMajor, &currentMinor);
    return currentMajor < offeredMajor
        || (currentMajor == offeredMajor && currentMinor < offeredMinor);
}

void RosterWindow::ApiDataOk(RestAPI::ApiState currentState, QVariant arg)
{
    switch (currentState) {
    case RestAPI::GetTeamsState: {
        m_actionLog.Write(110, m_rosterApi.GetRosterGroups().size());
        m_actionLog.Write("Read teams from API object");
        RebuildTeamsMenu();
        m_actionLog.Write("Read tems from API object - ok");
        if (ui->lstRoster->isHidden())
            ui->lstRoster->show();
        ui->lblNoTeams->hide();
        ui->btnTimeControl->setEnabled(true);
        ui->actionTrackingTime->setEnabled(true);
        m_misc.trayIcon.EnableTrackingEntry(true);
        break;
    }
    case RestAPI::UsersLoadedState:
        m_actionLog.Write(121);
        if (firstRosterLoad) {
            firstRosterLoad = false;
            m_listManager.FirstLoad(m_rosterApi.GetRosterGroups());
            m_rosterRefreshTimer.start();
            // Teammates' activity pictures are refreshed with the roster.
            m_activityPicturesTimer.start();
        } else {
            m_listManager.NextLoad(m_rosterApi.GetRosterGroups());
        }
        RebuildTeamCombo();
        break;
    case RestAPI::AvatarsLoadedState:
        m_actionLog.Write(122);
        m_listManager.AvatarsLoaded(m_rosterApi.GetRosterGroups());
        m_rosterApi.SetNeedAvatars(false);
        m_avatarsTimer.start();
        break;
    case RestAPI::SnapshotsLoadedState:
        m_listManager.SnapshotsLoaded(m_rosterApi.GetRosterGroups());
        m_rosterApi.SetNeedScreenshots(false);
        break;
    case RestAPI::ScreensnapUpload: {
        const QString url = arg.toString();
        QApplication::clipboard()->setText(url);
        m_actionLog.Write("Screensnap was successfully uploaded");
        m_actionLog.Write("Try to show popup with screenshot short url");
        const int live = SettingsProvider::Instance()->GetSettings().popupTimeout * 1000;
        const QString text = tr("Short URL:\n") + "<a href=\"%1\">%1</a>" + "<br>"
            + tr("has been placed in clipboard");
        const QString filled = QString(text).replace("%1", url.toHtmlEscaped());
        if (m_popup.ShowMessage(
                tr("KestrelWorkshop Team Room"), tr("Screensnap"), filled, live, 10, true)) {
            m_actionLog.Write("Close current popup");
            m_popup.hide();
            m_actionLog.Write("Show new popup");
            m_popup.ShowMessage(
                tr("KestrelWorkshop Team Room"), tr("Screensnap"), filled, live, 10, true);
        }
        m_actionLog.Write("Popup was showed");
        break;
    }
    case RestAPI::GetUpdateState: {
        m_actionLog.Write("Update info was recieved");
        const RestAPI::UpdateInfo info = m_sideApi.GetUpdateInfo();
        m_actionLog.Write("Start checking application version");
        m_actionLog.Write("Check updates");
        const bool need = IsNeedUpdate(QCoreApplication::applicationVersion(), info.version);
        m_actionLog.Write(need ? "Is need update"
                               : (info.version.contains('.') ? "Is need update - false"
                                                             : "Is need update  - false"));
        SettingsProvider::Instance()->SetUpdateDate(QDate::currentDate());
        // The update dialog comes with its own component.
        break;
    }
    case RestAPI::UserAvatarState: {
        m_actionLog.Write("User's avatar was recieved");
        QPixmap picture;
        picture.loadFromData(arg.toByteArray(), "PNG");
        m_misc.SetUserPicture(picture);
        ShowUserPicture();
        m_actionLog.Write("Set user avatar to GUI");
        break;
    }
    case RestAPI::AboutState: {
        m_actionLog.Write("About text was recieved");
        ui->btnAboutKWS->setEnabled(true);
        const RestAPI::AboutInfo about = m_sideApi.GetAboutInfo();
        m_aboutTitle = about.title;
        ui->lblKestrelAboutText->setText(about.description);
        ui->aboutWidget->update();
        m_actionLog.Write("About text was recieved - success");
        break;
    }
    case RestAPI::TeamWorkToolsLoadedState: {
        m_actionLog.Write("Team work tools was recieved");
        m_actionLog.Write("Read team work tools");
        ui->lstTeamWorkTools->clear();
        m_actionLog.Write("Add tools to GUI");
        const QList<RestAPI::TeamWorkTool> tools = m_sideApi.GetTeamWorkToolsList();
        for (const RestAPI::TeamWorkTool &tool : tools) {
            auto *item = new QListWidgetItem(QIcon(tool.image), tool.title, ui->lstTeamWorkTools);
            item->setData(Qt::UserRole, tool.url.toString());
        }
        m_actionLog.Write("Add tools to GUI - success");
        break;
    }
    case RestAPI::ScreenshotUpload:
        if (!m_uploadsInFlight.isEmpty())
            m_uploadsInFlight.removeFirst();
        emit ScreenshotSaved(true);
        break;
    default:
        break;
    }
}

void RosterWindow::ApiDataError(RestAPI::ApiState currentState, QVariant arg)
{
    Q_UNUSED(arg)
    if (currentState == RestAPI::NetworkErrorState || currentState == RestAPI::GetTeamsState) {
        ui->lstRoster->hide();
        ui->lblNoTeams->show();
        ui->btnTimeControl->setEnabled(false);
        ui->actionTrackingTime->setEnabled(false);
        m_misc.trayIcon.EnableTrackingEntry(false);
        if (currentState == RestAPI::NetworkErrorState)
            m_actionLog.Write(105);
    }
    // A diary upload that fails (or finds no network as it starts) keeps the capture in the
    // offline store; answers come back in the order the uploads were sent.
    const bool uploadFailed = currentState == RestAPI::ScreenshotUpload
        || (currentState == RestAPI::NetworkErrorState && m_startingUpload);
    if (uploadFailed && !m_uploadsInFlight.isEmpty()) {
        StoreCapture(m_uploadsInFlight.takeFirst());
        emit ScreenshotSaved(false);
    }
    m_actionLog.Write("Api query failed: Api state: " + QString::number(int(currentState)));
}

void RosterWindow::RebuildTeamsMenu()
{
    const QList<RosterManager::ROSTER_GROUP> teams = m_rosterApi.GetRosterGroups();
    QString remembered;
    if (isTracking) {
        const QList<QAction *> old = ui->menuSelect_team->actions();
        for (QAction *a : old) {
            if (a->isChecked())
                remembered = a->text();
        }
    }
    ui->menuSelect_team->clear();
    QList<QPair<int, QString>> trayTeams;
    for (const RosterManager::ROSTER_GROUP &team : teams) {
        QAction *a = ui->menuSelect_team->addAction(team.name);
        a->setCheckable(true);
        a->setProperty(TeamIdProperty, team.roomId);
        if (!remembered.isEmpty() && a->text() == remembered)
            a->setChecked(true);
        trayTeams.append({ team.roomId, team.name });
    }
    m_misc.trayIcon.RebuildTeams(trayTeams);
    ui->btnTimeControl->setEnabled(!teams.isEmpty());
    ui->menuSelect_team->setEnabled(!teams.isEmpty());
}

void RosterWindow::RebuildTeamCombo()
{
    m_listManager.RebuildTeamsCombo();
}

void RosterWindow::RedrawRoster()
{
    m_listManager.SetShowGroups(m_misc.trayIcon.GroupUsersByTeam());
    m_listManager.SetShowOffline(m_misc.trayIcon.ShowOfflineUsers());
    m_listManager.FullRedraw();
}

void RosterWindow::RestTimer()
{
    m_actionLog.Write("Set refreshing user's roster list");
    m_rosterApi.GetTeams();
    m_actionLog.Write("Set refreshing user's roster list - success");
}

void RosterWindow::AvatarsTimer()
{
    m_rosterApi.SetNeedAvatars(true);
}

void RosterWindow::ScreensTimer()
{
    m_actionLog.Write("Set load users screenshots for roster list");
    m_rosterApi.SetNeedScreenshots(true);
    m_actionLog.Write("Set load users screenshots for roster list - success");
}

void RosterWindow::on_lstRoster_clicked(const QModelIndex &index)
{
    m_listManager.RowClicked(index);
}

void RosterWindow::OnItemMenuRequest(
    int groupID, int contactID, RosterDelegate::BUTTON_TYPES button, QPoint mouseArea)
{
    switch (button) {
    case RosterDelegate::BUTTON_MENU:
        m_rosterMenu.popup(ui->lstRoster->viewport()->mapToGlobal(mouseArea));
        break;
    case RosterDelegate::BUTTON_WORK_DIARY:
        m_misc.openLink(SettingsProvider::Instance()->GetServiceSettings().webUrl
            + QString("/Sites/1/Main/Work_Diary.php?ID=%1&Room_ID=%2").arg(contactID).arg(groupID));
        break;
    default:
        // BUTTON_CHAT opens a conversation once chat exists; BUTTON_GROUP does nothing.
        break;
    }
}

void RosterWindow::onWorkDiary()
{
    QListWidgetItem *item = ui->lstRoster->currentItem();
    if (!item)
        return;
    m_misc.openLink(SettingsProvider::Instance()->GetServiceSettings().webUrl
        + QString("/Sites/1/Main/Work_Diary.php?ID=%1&Room_ID=%2")
              .arg(item->data(RosterRole::MemberId).toInt())
              .arg(item->data(RosterRole::RoomId).toInt()));
}

void RosterWindow::EnabledEditors(QWidget *)
{
    for (int i = 0; i < ui->lstRoster->count(); ++i)
        ui->lstRoster->openPersistentEditor(ui->lstRoster->item(i));
    ui->lstRoster->viewport()->update();
}

void RosterWindow::on_actionShow_offline_users_triggered(bool)
{
    m_actionLog.Write("Change offline users state in roster render");
    RedrawRoster();
}

void RosterWindow::on_actionGroup_users_by_team_triggered(bool)
{
    RedrawRoster();
}

void RosterWindow::on_actionExpand_all_triggered()
{
    m_listManager.ExpandAll();
    RedrawRoster();
}

void RosterWindow::on_actionCollapse_all_triggered()
{
    m_listManager.CollapseAll();
    RedrawRoster();
}

// ---------------------------------------------------------------- tracking and status

void RosterWindow::on_actionTrackingTime_triggered()
{
    on_btnTimeControl_released();
}

void RosterWindow::StartTrackingTime()
{
    if (!isTracking)
        on_btnTimeControl_released();
}

void RosterWindow::StopTrackingTime()
{
    if (isTracking)
        on_btnTimeControl_released();
}

void RosterWindow::BeginTeam(int teamId)
{
    const QList<QAction *> entries = ui->menuSelect_team->actions();
    for (QAction *a : entries)
        a->setChecked(a->property(TeamIdProperty).toInt() == teamId);
    SetMemo(QString(), 0);
    m_misc.teamId = teamId;
    m_misc.memoDialog.SetUserInfo(m_misc.userName, m_misc.teamName);
    m_misc.memoDialog.show();
    m_misc.trayIcon.MarkTeam(m_misc.teamName);
    m_misc.BeginCapture();
}

void RosterWindow::on_btnTimeControl_released()
{
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    if (!isTracking) {
        isTracking = true;
        const QString teamName = ui->cmbCurrentCompany->currentText();
        m_misc.teamName = teamName;
        m_misc.teamId = m_roster.FindTeamIdByName(teamName);
        if (teamName.isEmpty()) {
            isTracking = false;
            return;
        }
        ui->btnTimeControl->setText(tr("Log time OFF"));
        ui->lblTimeState->setText(tr("Log time: ON"));
        m_actionLog.Write(114);
        m_screenshotTimer.stop();
        m_screenshotTimer.start(Intervals::Scaled(Intervals::ScreenshotFirst));
        ui->actionTrackingTime->setText(tr("Stop tracking time"));
        ui->actionMemo->setEnabled(true);
        ui->menuScreensnap->setEnabled(true);
        if (settings.setMyChatStatusToWorkingAtStart || myStatus == RosterManager::STATUS_ONLINE)
            ChangeStatus(RosterManager::STATUS_ONLINE_TRACKING);
        else
            ChangeStatus(RosterManager::STATUS_DND_TRACKING);
        ResetWorkingTime();
        m_workingTimeTimer.start(Intervals::Scaled(Intervals::WorkingTime));
        const int teamId = m_roster.FindTeamIdByName(teamName);
        if (teamId != -1)
            BeginTeam(teamId);
        m_actionLog.Write(112, teamName);
        m_actionLog.Write("Send start work notify for server");
        m_rosterApi.StartWork(QTime::currentTime(), m_misc.teamId);
    } else {
        isTracking = false;
        StartStopReminderCheck();
        ui->btnTimeControl->setText(tr("LOG TIME ON"));
        ui->lblTimeState->setText(tr("Log time: OFF"));
        m_misc.trayIcon.MarkTeam(QString());
        ChangeStatus(myStatus == RosterManager::STATUS_ONLINE_TRACKING
                ? RosterManager::STATUS_ONLINE
                : RosterManager::STATUS_DND);
        if (settings.setMyChatStatusToPrivateWhenStop)
            ChangeStatus(RosterManager::STATUS_DND);
        if (settings.enableSnapshots && notifyOnStop) {
            m_actionLog.Write("Try to show time tracking stop message");
            const QString text = tr("Time tracking has been stopped");
            if (m_popup.ShowMessage(m_misc.userName, m_misc.teamName, text,
                    settings.popupTimeout * 1000, 10, false)) {
                m_actionLog.Write("Close prev popup");
                m_popup.hide();
                m_actionLog.Write("Show popup");
                m_popup.ShowMessage(m_misc.userName, m_misc.teamName, text,
                    settings.popupTimeout * 1000, 10, false);
                m_actionLog.Write("Popup was showed");
            }
        }
        m_actionLog.Write("Send stop work notify to server");
        m_rosterApi.StopWork(QTime::currentTime(), m_misc.teamId);
        m_actionLog.Write(113, m_misc.teamName);
        m_misc.teamId = -1;
        m_misc.teamName.clear();
        ui->actionTrackingTime->setText(tr("Start tracking time"));
        ui->actionMemo->setEnabled(false);
        ui->actionLast_snapshot->setEnabled(false);
        ui->menuScreensnap->setEnabled(false);
        m_misc.trayIcon.EnableLastSnapshot(false);
        m_misc.EndCapture();
        notifyOnStop = true;
        if (m_workingTimeTimer.isActive()) {
            ResetWorkingTime();
            m_workingTimeTimer.stop();
        }
        m_screenshotTimer.stop();
    }
    m_misc.trayIcon.SetTracking(isTracking);
    m_listManager.SetTracking(isTracking);
    PlaceTimeState();
    ShowUserPicture();
}

void RosterWindow::ShowUserPicture()
{
    const QPixmap &picture = isTracking ? m_misc.userPicture : m_misc.userPictureVeiled;
    if (picture.isNull()) {
        ui->picUserAvatar->setPixmap(QPixmap(":/design/defaultAvatar.png"));
        return;
    }
    const qreal dpr = devicePixelRatioF();
    QPixmap scaled = picture.scaled(
        ui->picUserAvatar->size() * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    ui->picUserAvatar->setPixmap(scaled);
}

void RosterWindow::ChangeTeam(QString shortTeamName)
{
    m_actionLog.Write("Change team");
    if (shortTeamName.isEmpty()) {
        const QList<QAction *> entries = ui->menuSelect_team->actions();
        for (QAction *a : entries)
            a->setChecked(false);
        StopTrackingTime();
        m_actionLog.Write("Team name is blank - stop tracking time");
        return;
    }
    if (shortTeamName == m_misc.teamName) {
        const QList<QAction *> entries = ui->menuSelect_team->actions();
        for (QAction *a : entries)
            a->setChecked(false);
        m_actionLog.Write("Team name is current team - stop tracking time");
        StopTrackingTime();
        return;
    }
    m_actionLog.Write("Change team - start seatch for teams");
    const QList<RosterManager::ROSTER_GROUP> teams = m_roster.GetGroups();
    for (const RosterManager::ROSTER_GROUP &team : teams) {
        if (team.name != shortTeamName)
            continue;
        if (isTracking) {
            notifyOnStop = false;
            on_btnTimeControl_released();
        }
        const int index = ui->cmbCurrentCompany->findText(shortTeamName);
        if (index >= 0) {
            ui->cmbCurrentCompany->setCurrentIndex(index);
            on_btnTimeControl_released();
        }
        return;
    }
}

void RosterWindow::OnMenuTeamsClick(QAction *action)
{
    if (action->isChecked()) {
        ChangeTeam(action->text());
    } else if (isTracking) {
        StopTrackingTime();
        ChangeTeam(QString());
        m_misc.trayIcon.MarkTeam(QString());
    }
}

QString RosterWindow::StatusLabelText(RosterManager::STATUS status) const
{
    switch (status) {
    case RosterManager::STATUS_ONLINE_TRACKING:
    case RosterManager::STATUS_ONLINE:
        return tr("ONLINE");
    case RosterManager::STATUS_IDLE_TRACKING:
        return tr("ONLINE - IDLE");
    case RosterManager::STATUS_IDLE:
        return QStringLiteral("ONLINE - IDLE");
    case RosterManager::STATUS_CACHED:
        return tr("ONLINE - CACHED");
    default:
        return tr("DO NOT DISTURB");
    }
}

QString RosterWindow::StatusWord(RosterManager::STATUS status) const
{
    switch (status) {
    case RosterManager::STATUS_ONLINE_TRACKING:
        return tr("Working");
    case RosterManager::STATUS_DND_TRACKING:
        return tr("Do not disturb");
    case RosterManager::STATUS_IDLE_TRACKING:
    case RosterManager::STATUS_IDLE:
        return tr("Idle");
    case RosterManager::STATUS_ONLINE:
        return tr("Online");
    case RosterManager::STATUS_CACHED:
        return cacheStatusText;
    default:
        return tr("Do not distrub");
    }
}

void RosterWindow::ChangeStatus(RosterManager::STATUS status)
{
    myStatus = status;
    if (isSignedIn)
        m_rosterApi.ChangeChatStatus(status);
    m_misc.trayIcon.SetStatusPicture(status);
    ui->lblUserStatus->setStyleSheet(ListWidgetManager::StatusStyleSheet(status));
    ui->picUserAvatar->update();
    ui->actionAvailable->setChecked(false);
    ui->actionBusy->setChecked(false);
    ui->lblUserStatus->setText(StatusLabelText(status));
    switch (status) {
    case RosterManager::STATUS_ONLINE_TRACKING:
    case RosterManager::STATUS_IDLE_TRACKING:
    case RosterManager::STATUS_ONLINE:
        ui->actionAvailable->setChecked(true);
        break;
    case RosterManager::STATUS_DND_TRACKING:
    case RosterManager::STATUS_DND:
    case RosterManager::STATUS_OFFLINE:
        ui->actionBusy->setChecked(true);
        break;
    default:
        break;
    }
    const QString toolTip
        = "Kestrel Team Room - " + StatusWord(status) + "(" + m_misc.userName + ")";
    m_actionLog.Write(115, toolTip);
    m_misc.trayIcon.setToolTip(toolTip);
    if (!m_misc.trayIcon.isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        m_misc.trayIcon.show();
}

void RosterWindow::on_actionAvailable_triggered()
{
    ChangeStatus(isTracking ? RosterManager::STATUS_ONLINE_TRACKING : RosterManager::STATUS_ONLINE);
}

void RosterWindow::on_actionBusy_triggered()
{
    ChangeStatus(isTracking ? RosterManager::STATUS_DND_TRACKING : RosterManager::STATUS_DND);
}

void RosterWindow::SetMemo(QString memoText, int timeOut)
{
    m_memoReminderTimer.stop();
    if (timeOut != 0)
        m_memoReminderTimer.start(Intervals::Scaled(timeOut));
    m_misc.memoText = memoText;
    ChangeStatus(myStatus);
}

void RosterWindow::MemoIsCanceled()
{
    // Cancelling with no memo ends a tracking start; while not tracking it changes nothing.
    if (!isTracking || !m_misc.memoText.isEmpty())
        return;
    SetMemo(QString(), 0);
    on_btnTimeControl_released();
}

void RosterWindow::OnMemoReminderTimer()
{
    Reminders::MemoReminderDue(
        &m_misc.remindDialog, &m_popup, m_misc.userName, m_misc.teamName, m_misc.memoText);
    m_memoReminderTimer.stop();
}

void RosterWindow::ResetWorkingTime()
{
    m_actionLog.Write("Reset working time");
    workingTime = QTime(0, 0, 0, 0);
    m_actionLog.Write("Reset working time - ok");
}

void RosterWindow::OnWorkingTimeTimerTimeout()
{
    m_actionLog.Write("Working timer  - try to tick");
    workingTime = workingTime.addSecs(1);
    m_actionLog.Write("Working timer - success");
}

void RosterWindow::StartStopReminderCheck()
{
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    if (isTracking || !settings.setReminderOnStop)
        return;
    m_stopReminderTimer.stop();
    m_stopReminderTimer.start(Intervals::Scaled(StopReminder::Delay(settings.stopReminderTimeout)));
}

void RosterWindow::OnStopTimerReminder()
{
    if (isTracking)
        return;
    Reminders::StopReminderDue(&m_misc.stopReminder, m_misc.memoText,
        [this](const QString &title, const QString &message) {
            m_misc.trayIcon.ShowBalloon(
                title, message, QSystemTrayIcon::Warning, Reminders::BalloonTime);
        });
}

void RosterWindow::StateChecker()
{
    // Runs four times a second: the one setting it needs is read only when it matters.
    auto stopWhileLocked = [] {
        return SettingsProvider::Instance()->Value("STOP_WHILE_COMPUTER_IS_LOCKED", false).toBool();
    };
    const qint64 idle = m_desktopState ? m_desktopState->IdleMs() : -1;
    if (idle >= 0 && idle < Intervals::IdleLimit) {
        if (idle < 999 && isIdle) {
            ChangeStatus(savedStatus);
            isIdle = false;
        }
    } else if (idle >= Intervals::IdleLimit) {
        if (myStatus != RosterManager::STATUS_IDLE_TRACKING
            && myStatus != RosterManager::STATUS_IDLE) {
            savedStatus = myStatus;
            ChangeStatus(
                isTracking ? RosterManager::STATUS_IDLE_TRACKING : RosterManager::STATUS_IDLE);
        }
        if (!isIdle)
            m_actionLog.Write(117);
        isIdle = true;
    }

    if (isTracking && m_desktopState && m_desktopState->IsLocked() && stopWhileLocked()) {
        StopTrackingTime();
        m_actionLog.Write(116);
    }
    if (isTracking && m_desktopState && m_desktopState->IsScreenSaverRunning()
        && stopWhileLocked()) {
        m_actionLog.Write(118);
        StopTrackingTime();
    }

    int chats = 0;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (w->objectName() == QLatin1String("ChatDialog"))
            ++chats;
    }
    if (chats != m_chatCount || ui->cmbCurrentCompany->count() != m_groupCount) {
        m_chatCount = chats;
        m_groupCount = ui->cmbCurrentCompany->count();
        if (chats == 1)
            ui->statusText->setText(tr("1 chat"));
        else if (chats > 1)
            ui->statusText->setText(QString::number(chats) + " " + tr("chats"));
        else if (m_groupCount == 1)
            ui->statusText->setText("1 group");
        else if (m_groupCount > 1)
            ui->statusText->setText(QString::number(m_groupCount) + " " + tr("groups"));
    }

    if (isTracking) {
        if (m_networkChecker.IsOnline()) {
            if (myStatus == RosterManager::STATUS_CACHED)
                ChangeStatus(savedStatus);
        } else if (myStatus != RosterManager::STATUS_CACHED) {
            savedStatus = myStatus;
            ChangeStatus(RosterManager::STATUS_CACHED);
        }
    }
}

// ---------------------------------------------------------------- capture

void RosterWindow::GetScreenshot()
{
    if (!isTracking)
        return;
    const int next = QRandomGenerator::global()->bounded(2) == 0 ? Intervals::ScreenshotShort
                                                                 : Intervals::ScreenshotLong;
    networkAvailable = m_networkChecker.IsOnline();

    SCREENSHOT_INFO &info = m_misc.screenshotInfo;
    info = SCREENSHOT_INFO();
    info.teamRoomId = m_misc.teamId;
    if (!ui->actionLast_snapshot->isEnabled()) {
        ui->actionLast_snapshot->setEnabled(true);
        m_misc.trayIcon.EnableLastSnapshot(true);
    }
    info.workingTime = workingTime;
    info.time = QTime::currentTime();
    info.date = QDate::currentDate();
    info.memo = m_misc.memoText;
    info.activeWindowTitle = m_desktopState ? m_desktopState->ForegroundWindowTitle() : QString();

    info.samples = m_misc.samplesCopy;
    m_misc.samples.clear();
    m_actionLog.Write("Get statistic");
    for (const CAPTURE_SAMPLE &sample : qAsConst(info.samples)) {
        info.keyboardTotal += sample.keyboardCount;
        info.mouseTotal += sample.mouseCount;
    }
    m_actionLog.Write("Get statistic - success");

    if (m_screenshotTimer.isActive()) {
        m_screenshotTimer.stop();
        m_screenshotTimer.start(Intervals::Scaled(next));
    }
    if (networkAvailable)
        m_networkChecker.LookupHost(NetworkChecker::ServiceHost());

    // A large desktop takes a while to read back from the X server: grab it off the GUI thread
    // and show the popup when the picture is there.
    if (!m_desktopCapture)
        return;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
        watcher->deleteLater();
        ShowCapture(QPixmap::fromImage(watcher->result()));
    });
    DesktopCapture *capture = m_desktopCapture.get();
    watcher->setFuture(QtConcurrent::run([capture] { return capture->GrabDesktop(); }));
}

void RosterWindow::ShowCapture(const QPixmap &picture)
{
    SCREENSHOT_INFO &info = m_misc.screenshotInfo;
    info.picture = picture;
    ui->actionLast_snapshot->setEnabled(true);
    emit CaptureReady();
    if (!isTracking)
        return;
    const SettingsProvider::SETTINGS settings = SettingsProvider::Instance()->GetSettings();
    if (!settings.enableSnapshots)
        return;
    m_actionLog.Write("Try to show popup with screenshot");
    const int live = settings.popupTimeout * 1000;
    if (m_popup.ShowScreenshot(
            m_misc.userName, m_misc.teamName, info.activeWindowTitle, info.picture, live, 10)) {
        m_actionLog.Write("Close prev popup");
        m_popup.hide();
        m_actionLog.Write("Show popup");
        m_popup.ShowScreenshot(
            m_misc.userName, m_misc.teamName, info.activeWindowTitle, info.picture, live, 10);
    }
}

void RosterWindow::SaveScreenshot()
{
    if (m_misc.memoText.isEmpty())
        return;
    ResetWorkingTime();
    // The PNG is encoded off the GUI thread; the save goes on when it is ready.
    const QImage image = m_misc.screenshotInfo.picture.toImage();
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    const SCREENSHOT_INFO record = m_misc.screenshotInfo;
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, record] {
        SCREENSHOT_INFO saved = record;
        saved.pngBytes = watcher->result();
        watcher->deleteLater();
        m_misc.screenshotInfo.pngBytes = saved.pngBytes;
        FinishSave(saved);
    });
    watcher->setFuture(QtConcurrent::run(EncodePng, image));
}

void RosterWindow::StoreCapture(const SCREENSHOT_INFO &record)
{
    m_actionLog.Write("Try to work with cache");
    if (m_offlineStorage.IsFull()) {
        m_actionLog.Write("Work with cache was failed");
        cacheStatusText = tr("Cache is full");
    } else {
        m_actionLog.Write("Work with cache");
        if (m_offlineStorage.AddItem(record)) {
            m_actionLog.Write("Work with cache - ok");
            cacheStatusText = tr("Writing to cache...");
        } else {
            m_actionLog.Write("Work with cache was failed");
            cacheStatusText = tr("Cache can not be written");
        }
    }
    if (myStatus != RosterManager::STATUS_CACHED)
        savedStatus = myStatus;
    ChangeStatus(RosterManager::STATUS_CACHED);
}

void RosterWindow::FinishSave(const SCREENSHOT_INFO &info)
{
    if (networkAvailable && m_networkChecker.IsReachable()) {
        m_actionLog.Write("Work with cache  - check cache");
        if (m_offlineStorage.GetItemsCount() == 0) {
            m_actionLog.Write("Try to upload screenshot");
            m_uploadsInFlight.append(info);
            m_startingUpload = true;
            m_rosterApi.UploadScreenshot(info.memo, info.activeWindowTitle, info.keyboardTotal,
                info.mouseTotal, QHostInfo::localHostName(), info.pngBytes, info.teamRoomId,
                info.workingTime);
            m_startingUpload = false;
            m_actionLog.Write("Try to upload screenshot - ok");
            return;
        }
        m_actionLog.Write("Some screens in cache");
        if (m_offlineStorage.AddItem(info))
            m_actionLog.Write("Current show was added to cache");
        else
            m_actionLog.Write("Work with cache was failed");
        if (!m_offlineStorage.IsUploading()) {
            m_actionLog.Write("Try to upload");
            m_offlineStorage.SetUserInfo(m_rosterApi.GetSecurityUserInfo());
            m_offlineStorage.ReadItems();
            m_offlineStorage.Upload();
            m_actionLog.Write("Upload thread was runned");
            m_actionLog.Write("Upload thread was runned normal");
            cacheStatusText = tr("Uploading cache...");
            if (myStatus != RosterManager::STATUS_CACHED)
                savedStatus = myStatus;
            ChangeStatus(RosterManager::STATUS_CACHED);
        }
        emit ScreenshotSaved(false);
        return;
    }
    m_actionLog.Write("Network or server is disabled Work in cache");
    StoreCapture(info);
    emit ScreenshotSaved(false);
}

void RosterWindow::on_actionLast_snapshot_triggered()
{
    m_actionLog.Write("Get last snapshot info");
    m_misc.lastSnapshot.SetSnapshot(m_misc.screenshotInfo, m_misc.teamName, m_misc.userName);
    m_misc.lastSnapshot.activateWindow();
    m_misc.lastSnapshot.showNormal();
}

// Screen snaps (the editor comes with its own component).
void RosterWindow::on_actionSnap_the_whole_desktop_triggered() { }
void RosterWindow::on_actionSnap_1_display_triggered() { }

void RosterWindow::on_actionSnap_2_display_triggered()
{
    if (!isSignedIn)
        return;
    if (QGuiApplication::screens().size() < 2)
        QMessageBox::critical(this, "Screen Snap", tr("Can not capture 2 display!"));
}

void RosterWindow::on_actionSnap_3_display_triggered()
{
    if (!isSignedIn)
        return;
    if (QGuiApplication::screens().size() < 3)
        QMessageBox::critical(this, "Screen Snap", tr("Can not capture 3 display!"));
}
