/*
 * Exercises TrackingSession through a SessionFixture made fresh for every test and signed in as
 * "ann", checking the fixture's parts (misc, input, popup and the log) after Start, Stop,
 * StopQuietly, the cached state, status changes and memos. initTestCase makes RestAPI report
 * online and points the service address at the local host once for the whole run. init sets the
 * four start and stop settings to true before the fixture is made, so every test begins from the
 * same settings, and a case that needs another value (stopNotice) sets it after that. cleanup
 * destroys the fixture, so nothing from one test carries into the next.
 */
#include "sessionfixture.h"
#include "statustraits.h"
#include "testmain.h"

#include <QSignalSpy>

// Tracking on and off, the status it sets and the reminders, without the window.
class TestTrackingSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionFixture> f;

private slots:
    void initTestCase()
    {
        // The online check always answers true, so the session behaves as if the network were up.
        RestAPI::SetOnlineTest([] { return true; });
        SettingsProvider::Instance()->GetSettings();
        SessionFixture::Set("/service/ApiUrl", "https://127.0.0.1:9");
    }

    void init()
    {
        // These run before the fixture exists, so each test sees the same four settings when it
        // signs in.
        SessionFixture::Set("SET_MY_CHAT_STATUS_TO_WORKING_AT_START", true);
        SessionFixture::Set("SET_MY_CHAT_STATUS_TO_PRIVATE_WHEN_STOP", true);
        SessionFixture::Set("ENABLE_SNAPSHOTS", true);
        SessionFixture::Set("SET_REMINDER_ON_STOP", true);
        f = std::make_unique<SessionFixture>();
        f->session.SignIn("ann");
    }

    void cleanup() { f.reset(); }

    void startAndStop()
    {
        TrackingSession &s = f->session;
        // Counts TrackingChanged: one true at start and one false at stop are expected, nothing
        // else.
        QSignalSpy changed(&s, &TrackingSession::TrackingChanged);
        QVERIFY(s.Start("Alpha", 7));
        QVERIFY(s.IsTracking());
        // Start records the team id and name in misc; Stop resets them to -1 and empty.
        QCOMPARE(f->misc.TeamId(), 7);
        QCOMPARE(f->misc.TeamName(), QString("Alpha"));
        QVERIFY(f->input->IsCounting());
        QVERIFY(f->misc.CaptureEventsTimer().isActive());
        QVERIFY(s.WorkingTimeTimer().isActive());
        // Starting opens the memo dialog.
        QVERIFY(f->misc.MemoDialog().isVisible());
        QCOMPARE(s.Status(), RosterManager::STATUS_ONLINE_TRACKING);

        s.Stop();
        QVERIFY(!s.IsTracking());
        QCOMPARE(f->misc.TeamId(), -1);
        QVERIFY(f->misc.TeamName().isEmpty());
        QVERIFY(!f->input->IsCounting());
        QVERIFY(!f->misc.CaptureEventsTimer().isActive());
        QVERIFY(!s.WorkingTimeTimer().isActive());
        // Stop arms the stop reminder; SET_REMINDER_ON_STOP is true here.
        QVERIFY(s.StopReminderTimer().isActive());
        // After stop the status is STATUS_DND, with the private-on-stop setting true.
        QCOMPARE(s.Status(), RosterManager::STATUS_DND);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
        const QString log = f->LogText();
        // The log must show the start notice before the stop notice.
        QVERIFY(log.indexOf("Send start work notify for server")
            < log.indexOf("Send stop work notify to server"));
    }

    void startWithoutTeamNameStartsNothing()
    {
        QSignalSpy changed(&f->session, &TrackingSession::TrackingChanged);
        // An empty team name makes Start return false, with no signal and no start notice.
        QVERIFY(!f->session.Start(QString(), -1));
        QVERIFY(!f->session.IsTracking());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!f->LogText().contains("Send start work notify"));
    }

    void stopNotice_data()
    {
        QTest::addColumn<bool>("quietly");
        QTest::addColumn<bool>("snapshots");
        QTest::addColumn<bool>("shown");
        // shown is whether the popup appears after the first stop; snapshots sets ENABLE_SNAPSHOTS
        // for both rides.
        QTest::newRow("stop") << false << true << true;
        QTest::newRow("stop, snapshots off") << false << false << false;
        QTest::newRow("quiet stop") << true << true << false;
    }
    void stopNotice()
    {
        QFETCH(bool, quietly);
        QFETCH(bool, snapshots);
        QFETCH(bool, shown);
        SessionFixture::Set("ENABLE_SNAPSHOTS", snapshots);
        f->session.Start("Alpha", 7);
        if (quietly)
            f->session.StopQuietly();
        else
            f->session.Stop();
        QCOMPARE(f->popup.isVisible(), shown);
        // The next stop notifies again.
        f->popup.hide();
        f->session.Start("Alpha", 7);
        f->session.Stop();
        // The second stop is always a plain Stop, so only snapshots decides the popup; a quiet
        // stop does not silence the next one.
        QCOMPARE(f->popup.isVisible(), snapshots);
    }

    void cachedAndBack()
    {
        TrackingSession &s = f->session;
        s.Start("Alpha", 7);
        s.EnterCached("Writing to cache...");
        QCOMPARE(s.Status(), RosterManager::STATUS_CACHED);
        QVERIFY(f->misc.Tray().toolTip().contains("Writing to cache..."));
        // A second EnterCached while already cached replaces the text.
        s.EnterCached("Cache is full");
        QCOMPARE(s.CacheStatusText(), QString("Cache is full"));
        // Goes back to the status from before the first EnterCached, the tracking one.
        s.ReturnToSavedStatus();
        QCOMPARE(s.Status(), RosterManager::STATUS_ONLINE_TRACKING);
    }

    void statusWords_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("word");
        // Raw status values 1 to 6 with their label and word; labels are shared by pairs of values
        // while the words tell them apart.
        QTest::newRow("working") << 1 << "ONLINE"
                                 << "Working";
        QTest::newRow("busy, tracking") << 2 << "DO NOT DISTURB"
                                        << "Do not disturb";
        QTest::newRow("idle, tracking") << 3 << "ONLINE - IDLE"
                                        << "Idle";
        QTest::newRow("online") << 4 << "ONLINE"
                                << "Online";
        QTest::newRow("idle") << 5 << "ONLINE - IDLE"
                              << "Idle";
        QTest::newRow("busy") << 6 << "DO NOT DISTURB"
                              << "Do not distrub";
    }
    void statusWords()
    {
        QFETCH(int, status);
        QFETCH(QString, label);
        QFETCH(QString, word);
        // Casts the row's int to the status enum.
        const auto s = RosterManager::STATUS(status);
        QCOMPARE(TrackingSession::StatusLabelText(s), label);
        QCOMPARE(f->session.StatusWord(s), word);
        f->session.ChangeStatus(s);
        // ChangeStatus puts the word and the signed-in user into the tray tooltip, with no space
        // before the parenthesis.
        QCOMPARE(f->misc.Tray().toolTip(), "Kestrel Team Room - " + word + "(ann)");
    }

    void memoCancel()
    {
        TrackingSession &s = f->session;
        s.Start("Alpha", 7);
        // A memo cancel while a memo is set keeps tracking; with an empty memo, the cancel stops
        // it.
        s.SetMemo("Planning", 0);
        s.MemoCanceled();
        QVERIFY(s.IsTracking());
        s.SetMemo(QString(), 0);
        s.MemoCanceled();
        QVERIFY(!s.IsTracking());
    }

    void memoReminderTimer()
    {
        // A nonzero second argument starts the memo reminder timer and stores the text in misc; 0
        // stops the timer.
        f->session.SetMemo("Planning", 600000);
        QVERIFY(f->session.MemoReminderTimer().isActive());
        QCOMPARE(f->misc.MemoText(), QString("Planning"));
        f->session.SetMemo("Planning", 0);
        QVERIFY(!f->session.MemoReminderTimer().isActive());
    }

    void signOutStopsEverything()
    {
        TrackingSession &s = f->session;
        s.Start("Alpha", 7);
        // Signing out while tracking stops it and sends the stop notice, but unlike a plain Stop
        // it leaves the stop reminder off and no popup shown.
        s.SignOut();
        QVERIFY(!s.IsTracking());
        QVERIFY(!s.IsSignedIn());
        QVERIFY(!s.StopReminderTimer().isActive());
        QVERIFY(!s.WorkingTimeTimer().isActive());
        QVERIFY(!f->popup.isVisible());
        QVERIFY(f->LogText().contains("Send stop work notify to server"));
    }

    void chosenStatusKeepsTracking_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("status");
        // Each row first sets the opposite status, so ChooseBusy must change it; the result takes
        // the _TRACKING form only while tracking.
        QTest::newRow("busy") << false << true << int(RosterManager::STATUS_DND);
        QTest::newRow("available") << false << false << int(RosterManager::STATUS_ONLINE);
        QTest::newRow("busy, tracking") << true << true << int(RosterManager::STATUS_DND_TRACKING);
        QTest::newRow("available, tracking")
            << true << false << int(RosterManager::STATUS_ONLINE_TRACKING);
    }
    void chosenStatusKeepsTracking()
    {
        QFETCH(bool, tracking);
        QFETCH(bool, busy);
        QFETCH(int, status);
        if (tracking)
            f->session.Start("Alpha", 7);
        f->session.ChangeStatus(busy ? RosterManager::STATUS_ONLINE : RosterManager::STATUS_DND);
        f->session.ChooseBusy(busy);
        QCOMPARE(int(f->session.Status()), status);
        // Choosing busy or available never starts or stops tracking.
        QCOMPARE(f->session.IsTracking(), tracking);
    }

    void openMemoForTheTeam()
    {
        f->session.Start("Alpha", 7);
        Memo &memo = f->misc.MemoDialog();
        // The dialog Start opened is hidden so OpenMemo has to show it again; the "Memo dialog"
        // line appears twice in all across Start and OpenMemo.
        memo.hide();
        f->session.OpenMemo();
        QVERIFY(memo.isVisible());
        QCOMPARE(memo.windowModality(), Qt::ApplicationModal);
        QCOMPARE(f->LogText().count("Memo dialog"), 2);
    }
};

KW_TEST_MAIN(TestTrackingSession)
#include "tst_trackingsession.moc"
