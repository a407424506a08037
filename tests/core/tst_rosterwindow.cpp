#include "fake/fakedesktopcapture.h"
#include "fake/fakedesktopstate.h"
#include "intervals.h"
#include "kwresources.h"
#include "logfile.h"
#include "rosterwindow.h"
#include "settingsprovider.h"
#include "testmain.h"
#include "ui_rosterwindow.h"

#include <QAccessible>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// The main window's rules with a fake desktop and no service (every request fails at once).
class TestRosterWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RosterWindow> m_window;
    FakeDesktopState *m_desktop = nullptr;

    RosterWindow &w() { return *m_window; }
    Ui::RosterWindow *ui() { return m_window->Form(); }

    static void Set(const QString &key, const QVariant &value)
    {
        SettingsProvider::Instance()->SetValue(key, value);
    }

    QString LogText() const
    {
        LogFile::FlushAll();
        QFile file(m_window->Log().Path());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    // Two teams in the model, the menu and the combo box, as after a roster load.
    void LoadTeams()
    {
        QList<RosterManager::ROSTER_GROUP> groups;
        for (int id : { 7, 9 }) {
            RosterManager::ROSTER_GROUP g;
            g.roomId = id;
            g.name = id == 7 ? "Alpha" : "Beta";
            groups << g;
        }
        w().Roster().SetGroups(groups, true);
        ui()->cmbCurrentCompany->clear();
        ui()->cmbCurrentCompany->addItems({ "Alpha", "Beta" });
    }

    // Signs in without a service: the user record as the sign-in dialog would hand it over.
    void SignIn()
    {
        RestAPI::SecurityUserInfo info;
        info.memberId = 5;
        info.hashKey = "0123456789abcdef";
        info.login = "ann";
        info.fullName = "Ann Example";
        info.lastWork = "2026-12-12 17:05";
        w().OnAuthCompete("ann", info);
        LoadTeams();
    }

    void StartWithMemo(const QString &memo = "Writing tests")
    {
        w().on_btnTimeControl_released();
        QVERIFY(w().IsTracking());
        w().SetMemo(memo, 0);
    }

private slots:
    void initTestCase()
    {
        KwInitResources();
        RestAPI::SetOnlineTest([] { return true; });
        SettingsProvider::Instance()->GetSettings();
        Set("/service/ApiUrl", "https://127.0.0.1:9");
    }

    void init()
    {
        Set("CONFIRM_AT_EXIT", true);
        Set("SET_MY_CHAT_STATUS_TO_WORKING_AT_START", true);
        Set("SET_MY_CHAT_STATUS_TO_PRIVATE_WHEN_STOP", true);
        Set("STOP_WHILE_COMPUTER_IS_LOCKED", false);
        Set("ENABLE_SNAPSHOTS", true);
        // Each case reads its own action log.
        QFile::remove(SettingsProvider::Instance()->GetSettings().logLocation + "/"
            + QCoreApplication::applicationName() + ".log");
        m_window = std::make_unique<RosterWindow>();
        auto desktop = std::make_unique<FakeDesktopState>();
        m_desktop = desktop.get();
        w().SetDesktopState(std::move(desktop));
        auto capture = std::make_unique<FakeDesktopCapture>();
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        capture->SetDesktop(picture);
        w().SetDesktopCapture(std::move(capture));
        w().Storage().Clear();
        NetworkChecker::SetOnlineTest([] { return true; });
    }

    void cleanup()
    {
        m_window.reset();
        m_desktop = nullptr;
    }

    void startsSignedOutWithStartEntry()
    {
        QVERIFY(!w().IsSignedIn());
        QCOMPARE(w().MyStatus(), RosterManager::STATUS_ONLINE);
        static const QRegularExpression first(
            "^\\[\\d\\d-\\d\\d-\\d{4}\\]\\[\\d\\d:\\d\\d:\\d\\d\\] - Action: Application started");
        QVERIFY(first.match(LogText()).hasMatch());
    }

    void closeHidesAndStoresGeometry()
    {
        w().show();
        w().resize(700, 640);
        QVERIFY(!w().close());
        QVERIFY(w().isHidden());
        const SettingsProvider::SETTINGS s = SettingsProvider::Instance()->GetSettings();
        QCOMPARE(s.windowGeometry.size(), QSize(700, 640));
        QVERIFY(LogText().contains("Window is hidden"));
    }

    // Closed to the tray the window gives back its native window and pixels; opened from the
    // tray it stands where it stood, as large, and looks as a window kept all along does. A
    // window of its own still open over it (a message) keeps it.
    void releasedWhileHiddenInTheTray()
    {
        SignIn();
        w().move(40, 50);
        w().resize(420, 600);
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        const QRect geometry = w().geometry();

        QDialog message(&w());
        message.show();
        w().hide(); // as a close does with a tray (here there is none)
        QTest::qWait(20);
        QVERIFY(w().backingStore());
        w().Misc().Tray().OnOpenTeamRoom();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        const QImage kept = w().grab().toImage();
        message.hide();

        for (int round = 0; round < 2; ++round) {
            w().hide();
            QTRY_VERIFY(!w().backingStore());
            QVERIFY(!w().windowHandle());
            w().Misc().Tray().OnOpenTeamRoom();
            QVERIFY(QTest::qWaitForWindowExposed(&w()));
            QVERIFY(w().backingStore());
            QCOMPARE(w().geometry(), geometry);
            QCOMPARE(w().grab().toImage(), kept);
        }
    }

    void signInDialogKeys()
    {
        AuthDialog &auth = w().Misc().SignInDialog();
        w().ShowSignIn();
        QVERIFY(auth.isVisible());
        QLineEdit *login = auth.findChild<QLineEdit *>("txtLoginName");
        QTest::keyClick(login, Qt::Key_Escape);
        QTest::keyClick(&auth, Qt::Key_Escape);
        QVERIFY(auth.isVisible());
        // Return with an empty password asks for it and sends nothing.
        login->setText("ann");
        auth.findChild<QLineEdit *>("txtLoginPassword")->clear();
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->done(QMessageBox::Ok);
            }
        });
        QTest::keyClick(login, Qt::Key_Return);
        QCOMPARE(shown, QString("Please check your user name and password"));
        QVERIFY(login->isEnabled());
    }

    void statusAtStart_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("workingAtStart");
        QTest::addColumn<int>("after");
        QTest::newRow("online, setting on") << 4 << true << 1;
        QTest::newRow("online, setting off") << 4 << false << 1;
        QTest::newRow("busy, setting on") << 6 << true << 1;
        QTest::newRow("busy, setting off") << 6 << false << 2;
    }
    void statusAtStart()
    {
        QFETCH(int, before);
        QFETCH(bool, workingAtStart);
        QFETCH(int, after);
        Set("SET_MY_CHAT_STATUS_TO_WORKING_AT_START", workingAtStart);
        SignIn();
        w().ChangeStatus(RosterManager::STATUS(before));
        w().on_btnTimeControl_released();
        QVERIFY(w().IsTracking());
        QCOMPARE(int(w().MyStatus()), after);
        QCOMPARE(ui()->btnTimeControl->text(), QString("Log time OFF"));
        QCOMPARE(w().Misc().TeamId(), 7);
        QVERIFY(w().Misc().MemoDialog().isVisible());
        QVERIFY(w().ScreenshotTimer().isActive());
        QCOMPARE(w().ScreenshotTimer().interval(), 70000);
    }

    void statusAtStop_data()
    {
        QTest::addColumn<int>("tracking");
        QTest::addColumn<bool>("privateAtStop");
        QTest::addColumn<int>("after");
        QTest::newRow("online, private on") << 1 << true << 6;
        QTest::newRow("online, private off") << 1 << false << 4;
        QTest::newRow("busy, private off") << 2 << false << 6;
        QTest::newRow("busy, private on") << 2 << true << 6;
    }
    void statusAtStop()
    {
        QFETCH(int, tracking);
        QFETCH(bool, privateAtStop);
        QFETCH(int, after);
        Set("SET_MY_CHAT_STATUS_TO_PRIVATE_WHEN_STOP", privateAtStop);
        SignIn();
        StartWithMemo();
        w().ChangeStatus(RosterManager::STATUS(tracking));
        w().on_btnTimeControl_released();
        QVERIFY(!w().IsTracking());
        QCOMPARE(int(w().MyStatus()), after);
        QCOMPARE(ui()->btnTimeControl->text(), QString("LOG TIME ON"));
        QCOMPARE(w().Misc().TeamId(), -1);
        QVERIFY(!w().ScreenshotTimer().isActive());
        QVERIFY(w().Popup().isVisible()); // the "stopped" message
    }

    void emptyTeamListStartsNothing()
    {
        SignIn();
        ui()->cmbCurrentCompany->clear();
        w().on_btnTimeControl_released();
        QVERIFY(!w().IsTracking());
        QCOMPARE(ui()->btnTimeControl->text(), QString("LOG TIME ON"));
        QVERIFY(!w().ScreenshotTimer().isActive());
    }

    void idleAfterFifteenMinutesAndBack()
    {
        SignIn();
        StartWithMemo();
        m_desktop->SetIdleMs(899999);
        w().StateChecker();
        QCOMPARE(w().MyStatus(), RosterManager::STATUS_ONLINE_TRACKING);
        m_desktop->SetIdleMs(900000);
        w().StateChecker();
        QCOMPARE(w().MyStatus(), RosterManager::STATUS_IDLE_TRACKING);
        QCOMPARE(ui()->lblUserStatus->text(), QString("ONLINE - IDLE"));
        QVERIFY(w().IsTracking());
        m_desktop->SetIdleMs(5000); // input, but not within the last second
        w().StateChecker();
        QCOMPARE(w().MyStatus(), RosterManager::STATUS_IDLE_TRACKING);
        m_desktop->SetIdleMs(200);
        w().StateChecker();
        QCOMPARE(w().MyStatus(), RosterManager::STATUS_ONLINE_TRACKING);
        QCOMPARE(LogText().count("Tracking time stopped by idle time"), 1);
    }

    void teamChangeRestartsWithoutStopPopup()
    {
        SignIn();
        StartWithMemo();
        w().ChangeTeam("Beta");
        QVERIFY(w().IsTracking());
        QCOMPARE(w().Misc().TeamId(), 9);
        QCOMPARE(w().Misc().TeamName(), QString("Beta"));
        QVERIFY(!LogText().contains("Try to show time tracking stop message"));
        // The tracked team again stops tracking.
        w().ChangeTeam("Beta");
        QVERIFY(!w().IsTracking());
    }

    void teamNameWithAmpersand()
    {
        SignIn();
        RosterManager::ROSTER_GROUP team;
        team.roomId = 11;
        team.name = "Gamma & Co";
        w().RosterApi().Roster().SetGroups({ team }, true);
        w().ApiDataOk(RestAPI::GetTeamsState, 0);
        w().Roster().SetGroups({ team }, true);
        ui()->cmbCurrentCompany->addItem(team.name);
        const QList<QAction *> entries = ui()->menuSelect_team->actions();
        QCOMPARE(entries.size(), 1);
        QAction *entry = entries.first();
        // Shown with a literal "&", no shortcut marker.
        QCOMPARE(entry->text(), QString("Gamma && Co"));
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(ui()->menuSelect_team);
        QVERIFY(menu && menu->childCount() == 1);
        QCOMPARE(menu->child(0)->text(QAccessible::Name), QString("Gamma & Co"));
        entry->setChecked(true);
        emit ui()->menuSelect_team->triggered(entry);
        QVERIFY(w().IsTracking());
        QCOMPARE(w().Misc().TeamName(), QString("Gamma & Co"));
        QCOMPARE(w().Misc().TeamId(), 11);
        QVERIFY(entry->isChecked());
    }

    void sideButtonsAccessibleNames_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("room view") << "btnRoomView"
                                   << "Room View";
        QTest::newRow("my tools") << "btnMyTools"
                                  << "My Tools";
        QTest::newRow("my finance") << "btnMyFinance"
                                    << "My Finance";
        QTest::newRow("about") << "btnAboutKWS"
                               << "About KWS";
    }
    void sideButtonsAccessibleNames()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        auto *widget = w().findChild<QWidget *>(button);
        QVERIFY(widget);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), name);
    }

    void cancelEmptyMemoStops()
    {
        SignIn();
        w().on_btnTimeControl_released();
        QVERIFY(w().IsTracking());
        w().MemoIsCanceled();
        QVERIFY(!w().IsTracking());
    }

    void cancelMemoKeepsTrackingWithMemoAndNotTrackingWithout()
    {
        SignIn();
        StartWithMemo("Something");
        w().MemoIsCanceled();
        QVERIFY(w().IsTracking());
        w().on_btnTimeControl_released();
        w().SetMemo(QString(), 0);
        w().MemoIsCanceled(); // while not tracking: stays off
        QVERIFY(!w().IsTracking());
    }

    void signOutWhileTrackingRunsTheStop()
    {
        SignIn();
        StartWithMemo();
        w().SignOut();
        QVERIFY(!w().IsTracking());
        QVERIFY(!w().IsSignedIn());
        QVERIFY(LogText().contains("Send stop work notify to server"));
        QVERIFY(!w().Misc().CaptureEventsTimer().isActive());
        QVERIFY(w().Misc().SignInDialog().isVisible());
        QVERIFY(!w().Misc().SignInDialog().AutoSignIn());
    }

    void stopReminderIntervals_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("interval");
        QTest::newRow("2 minutes") << 0 << 120000;
        QTest::newRow("30 minutes") << 4 << 1800000;
        QTest::newRow("out of range counts as 15 minutes") << 9 << 900000;
        QTest::newRow("negative") << -1 << 900000;
    }
    void stopReminderIntervals()
    {
        QFETCH(int, index);
        QFETCH(int, interval);
        Set("STOP_REMINDER_TIMEOUT", index);
        SignIn();
        w().StartStopReminderCheck();
        QVERIFY(w().StopReminderTimer().isActive());
        QCOMPARE(w().StopReminderTimer().interval(), interval);
    }

    void stopReminderBalloon()
    {
        Set("STOP_REMINDER_TYPE", 1);
        SignIn();
        w().SetMemo("Reviewing", 0);
        QSignalSpy balloon(&w().Misc().Tray(), &TrayIcon::BalloonShown);
        w().OnStopTimerReminder();
        QCOMPARE(balloon.count(), 1);
        QCOMPARE(balloon.at(0).at(1).toString(),
            QString("Time tracking is stopped!\n\n Memo: Reviewing"));
        StartWithMemo();
        w().OnStopTimerReminder(); // nothing while tracking
        QCOMPARE(balloon.count(), 1);
        Set("STOP_REMINDER_TYPE", 0);
    }

    void trayDoubleClick_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("opensRoom");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("tracking");
        QTest::newRow("signed out") << false << true << 0 << 0;
        QTest::newRow("opens team room") << true << true << 1 << 0;
        QTest::newRow("toggles tracking") << true << false << 0 << 1;
    }
    void trayDoubleClick()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, opensRoom);
        QFETCH(int, room);
        QFETCH(int, tracking);
        Set("OPEN_TEAM_ROOM_OR_WORK_WITH_TRACKING_TIME", opensRoom);
        if (signedIn)
            SignIn();
        TrayIcon &tray = w().Misc().Tray();
        QSignalSpy roomSpy(&tray, &TrayIcon::OpenTeamRoom_Signal);
        QSignalSpy trackSpy(&tray, &TrayIcon::TrackingTime_Signal);
        tray.OnTrayDoubleClick(QSystemTrayIcon::Trigger);
        tray.OnTrayDoubleClick(QSystemTrayIcon::DoubleClick);
        QCOMPARE(roomSpy.count(), room);
        QCOMPARE(trackSpy.count(), tracking);
        Set("OPEN_TEAM_ROOM_OR_WORK_WITH_TRACKING_TIME", true);
    }

    void trayChatStatus()
    {
        SignIn();
        TrayIcon &tray = w().Misc().Tray();
        tray.Entry(TrayIcon::EntryBusy)->trigger();
        QCOMPARE(w().MyStatus(), RosterManager::STATUS_DND);
        StartWithMemo();
        tray.Entry(TrayIcon::EntryBusy)->trigger();
        QCOMPARE(w().MyStatus(), RosterManager::STATUS_DND_TRACKING);
        QVERIFY(tray.Entry(TrayIcon::EntryBusy)->isChecked());
        QVERIFY(!tray.Entry(TrayIcon::EntryAvailable)->isChecked());
    }

    // One capture, from the screenshot timer to the end of its save.
    bool CaptureAndSave()
    {
        QSignalSpy ready(&w(), &RosterWindow::CaptureReady);
        QSignalSpy saved(&w(), &RosterWindow::ScreenshotSaved);
        w().GetScreenshot();
        if (!ready.wait(5000)) {
            qWarning("no capture");
            return false;
        }
        // The PNG is ready with the capture, so the save may be done before this returns.
        w().SaveScreenshot();
        if (saved.isEmpty() && !saved.wait(5000)) {
            qWarning("not saved");
            return false;
        }
        return true;
    }

    void captureGoesToTheStoreWithoutNetwork()
    {
        SignIn();
        StartWithMemo("Offline work");
        NetworkChecker::SetOnlineTest([] { return false; });
        QVERIFY(CaptureAndSave());
        QCOMPARE(w().Storage().GetItemsCount(), 1);
        const QList<OfflineStorage::ITEM> items = w().Storage().ReadItems();
        QCOMPARE(items.first().info.memo, QString("Offline work"));
        QCOMPARE(items.first().info.teamRoomId, 7);
        QCOMPARE(w().MyStatus(), RosterManager::STATUS_CACHED);
        QCOMPARE(w().CacheStatusText(), QString("Writing to cache..."));
        QVERIFY(w().Misc().Tray().toolTip().contains("Writing to cache..."));
    }

    void fullStoreDropsTheCapture()
    {
        SignIn();
        StartWithMemo();
        NetworkChecker::SetOnlineTest([] { return false; });
        for (int i = 0; i < OfflineStorage::MaxItems; ++i)
            QVERIFY(CaptureAndSave());
        QCOMPARE(w().Storage().GetItemsCount(), 12);
        QVERIFY(CaptureAndSave());
        QCOMPARE(w().Storage().GetItemsCount(), 12);
        QCOMPARE(w().CacheStatusText(), QString("Cache is full"));
    }

    void noMemoNothingSaved()
    {
        SignIn();
        w().on_btnTimeControl_released();
        NetworkChecker::SetOnlineTest([] { return false; });
        QSignalSpy saved(&w(), &RosterWindow::ScreenshotSaved);
        QSignalSpy ready(&w(), &RosterWindow::CaptureReady);
        w().GetScreenshot();
        QVERIFY(ready.wait(5000));
        w().SaveScreenshot();
        QVERIFY(saved.isEmpty() && !saved.wait(300));
        QCOMPARE(w().Storage().GetItemsCount(), 0);
    }

    void failedDirectUploadIsStored()
    {
        // The service cannot be reached: the direct upload fails and the capture is kept.
        SignIn();
        StartWithMemo("Kept");
        QVERIFY(CaptureAndSave());
        QSignalSpy stored(&w(), &RosterWindow::ScreenshotSaved);
        QTRY_COMPARE_WITH_TIMEOUT(w().Storage().GetItemsCount(), 1, 15000);
        QCOMPARE(w().Storage().ReadItems().first().info.memo, QString("Kept"));
    }

    void otherRequestsFailingLeaveTheUploadAlone()
    {
        // A service that takes requests and never answers them.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        connect(
            &silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
        Set("/service/ApiUrl", QString("http://127.0.0.1:%1").arg(silent.serverPort()));
        cleanup();
        init();
        RestAPI::SetRequestStall(1000);
        SignIn();
        StartWithMemo("Once");
        QSignalSpy ready(&w(), &RosterWindow::CaptureReady);
        w().GetScreenshot();
        QVERIFY(ready.wait(5000));
        w().SaveScreenshot();
        QTRY_VERIFY(LogText().contains("Try to upload screenshot - ok"));
        w().ApiDataError(RestAPI::NetworkErrorState, 0); // e.g. a roster refresh without network
        QCOMPARE(w().Storage().GetItemsCount(), 0);
        // The upload itself fails when the service stays silent: stored once.
        QTRY_COMPARE_WITH_TIMEOUT(w().Storage().GetItemsCount(), 1, 10000);
        RestAPI::SetRequestStall(Intervals::RequestStall);
        Set("/service/ApiUrl", "https://127.0.0.1:9");
    }

    void lastSnapshotText()
    {
        SCREENSHOT_INFO info;
        info.time = QTime(9, 7, 3);
        info.activeWindowTitle = "Editor";
        info.keyboardTotal = 12;
        info.mouseTotal = 5;
        CAPTURE_SAMPLE a;
        a.time = QTime(9, 5, 0);
        a.keyboardCount = 10;
        a.mouseCount = 1;
        CAPTURE_SAMPLE b;
        b.time = QTime(9, 6, 0);
        b.keyboardCount = 2;
        b.mouseCount = 4;
        info.samples = { a, b };
        QCOMPARE(LastSnapshot::BuildText(info, "Alpha", "ann"),
            QString("Time: 09:07:03\r\n\r\n\r\nCompany: Alpha\r\nUser: ann\r\n"
                    "Active window title: Editor\r\n"
                    "Totals: 12 kbd event(s), 5 mouse event(s))\r\n\r\n"
                    "09:05:00 - 10 kbd event(s), 1 mouse event(s)\r\n\r\n"
                    "09:06:00 - 2 kbd event(s), 4 mouse event(s)\r\n\r\n"));
    }

    void hotKeysIgnoredWhileSignedOut()
    {
        LoadTeams();
        w().ShortcutActivated(4);
        QVERIFY(!w().IsTracking());
        SignIn();
        w().ShortcutActivated(4);
        QVERIFY(w().IsTracking());
        w().ShortcutActivated(3);
        QVERIFY(!w().IsTracking());
    }

    // Requests from a later start run as the hot keys of the memo and the whole-desktop snap.
    void requestsRunAsTheirHotKeys_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("id");
        QTest::newRow("memo") << "memo" << 2;
        QTest::newRow("snap") << "snap" << 6;
        QTest::newRow("unknown") << "quit" << -1;
    }
    void requestsRunAsTheirHotKeys()
    {
        QFETCH(QString, request);
        QFETCH(int, id);
        QSignalSpy ids(&w().Misc(), &MiscFunctions::ShortcutActivated);
        w().Misc().RunRequest(request);
        QCOMPARE(ids.size(), id < 0 ? 0 : 1);
        if (id >= 0)
            QCOMPARE(ids.at(0).at(0).toInt(), id);
    }
    void memoRequestOpensTheMemo()
    {
        SignIn();
        w().Misc().RunRequest("memo");
        QVERIFY(w().Misc().MemoDialog().isVisible());
        w().Misc().MemoDialog().hide();
    }

    // Applying the preferences reloads the window's configuration.
    void preferencesApplyReloadsConfiguration()
    {
        SettingsProvider *store = SettingsProvider::Instance();
        SettingsProvider::SETTINGS settings = store->GetSettings();
        const int before = ui()->lblUserName->font().pointSize();
        settings.userNameActiveFont.size = before + 7;
        store->SaveSettings(settings);
        emit w().Misc().PreferencesDialog().OnSettingsApply();
        QCOMPARE(ui()->lblUserName->font().pointSize(), before + 7);
    }

    // The roster's chat button and the context menu entry open a conversation with the row's
    // member; a team row opens nothing.
    void chatButtonOpensConversation()
    {
        SignIn();
        RosterManager::ROSTER_ITEM member;
        member.memberId = 501;
        member.roomId = 7;
        member.userName = "omar";
        member.fullName = "Omar Example";
        w().Roster().AddMember(7, member);
        w().OnItemMenuRequest(7, -1, RosterDelegate::BUTTON_CHAT, QPoint());
        QCOMPARE(w().Chat().OpenChatWindowCount(), 0);
        w().OnItemMenuRequest(7, 501, RosterDelegate::BUTTON_CHAT, QPoint());
        QCOMPARE(w().Chat().OpenChatWindowCount(), 1);
        w().SignOut();
        QCOMPARE(w().Chat().OpenChatWindowCount(), 0);
    }

    // Last: quitting the application object ends every event loop that starts afterwards.
    void exitWithoutConfirmation()
    {
        Set("CONFIRM_AT_EXIT", false);
        w().ExitApp();
        QCOMPARE(LogText().count("Application quit"), 1);
        QVERIFY(w().Misc().ExitDialog().isHidden());
    }

    void exitConfirmCancelThenExit()
    {
        w().ExitApp();
        QVERIFY(w().Misc().ExitDialog().isVisible());
        QCOMPARE(LogText().count("Application quit"), 0);
        QVERIFY(LogText().contains("Show exit confirm - ok"));

        // Cancel: the next exit asks again.
        emit w().Misc().ExitDialog().ExitCanceled_Signal();
        w().Misc().ExitDialog().hide();
        w().ExitApp();
        QVERIFY(w().Misc().ExitDialog().isVisible());
        QCOMPARE(LogText().count("Application quit"), 0);

        // Confirm: quits once.
        emit w().Misc().ExitDialog().ExitConfirm_Signal();
        QCOMPARE(LogText().count("Application quit"), 1);
    }
};

KW_TEST_MAIN(TestRosterWindow)
#include "tst_rosterwindow.moc"
