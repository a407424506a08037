/*
 * Tests PresenceMonitor against a SessionFixture and a FakeDesktopState, with the online checks
 * replaced by lambdas, so idle time, lock, screen saver and network state are set by hand. Each
 * case gets a fresh signed-in session and monitor from init. cleanup destroys them in reverse
 * order and clears the shared network watcher. Some cases call Check directly, as a tick would.
 * Others use startEventDriven, so only the signals of the fake desktop, the watcher or the counts
 * drive the monitor, and they check that the poll timer runs only for what is not signalled.
 */
#include "fake/fakedesktopstate.h"
#include "fake/fakenetworkwatcher.h"
#include "intervals.h"
#include "presencemonitor.h"
#include "sessionfixture.h"
#include "testmain.h"

#include <QSignalSpy>

// Idle, lock, screen saver, network and the status line counts, without the window.
class TestPresenceMonitor : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionFixture> f;
    std::unique_ptr<PresenceMonitor> m;
    std::unique_ptr<FakeDesktopState> m_desktop;
    // Read by the NetworkChecker lambda, so a case goes offline by setting it to false before the
    // next Check.
    bool m_online = true;

private slots:
    void initTestCase()
    {
        RestAPI::SetOnlineTest([] { return true; });
        NetworkChecker::SetOnlineTest([this] { return m_online; });
        // Settings are loaded before any value is set over them.
        SettingsProvider::Instance()->GetSettings();
        SessionFixture::Set("/service/ApiUrl", "https://127.0.0.1:9");
        SessionFixture::Set("ENABLE_SNAPSHOTS", false);
    }

    void init()
    {
        // Reset before each case, because lockAndScreenSaver and desktopEvents turn it on.
        SessionFixture::Set("STOP_WHILE_COMPUTER_IS_LOCKED", false);
        m_desktop = std::make_unique<FakeDesktopState>();
        m_online = true;
        f = std::make_unique<SessionFixture>();
        f->session.SignIn("ann");
        // Built after SignIn, from the fixture's session, network and log, which must outlive it.
        m = std::make_unique<PresenceMonitor>(f->session, f->network, f->log);
        m->SetDesktopState(m_desktop.get());
    }

    void cleanup()
    {
        // The monitor goes first because it refers to the fixture and holds a pointer to the fake
        // desktop, which goes last.
        m.reset();
        f.reset();
        m_desktop.reset();
        NetworkWatcher::SetShared(nullptr);
        // Reinstalled because startEventDriven and other cases clear the online test with an empty
        // function.
        NetworkChecker::SetOnlineTest([this] { return m_online; });
    }

    // Everything told by events: the monitor starts without a timer.
    void startEventDriven()
    {
        NetworkChecker::SetOnlineTest({}); // the service is on loopback: always online
        m_desktop->SetSignalsChanges(true);
        m->SetDesktopState(m_desktop.get());
        m->SetCountsSignalled(true);
        m->Start();
    }

    void idleAndBack_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("idle");
        QTest::newRow("tracking") << true << 1 << 3;
        // Not tracking, the status still changes on idle, from 6 to 5, and comes back; tracking
        // stays off.
        QTest::newRow("not tracking, busy") << false << 6 << 5;
    }
    void idleAndBack()
    {
        QFETCH(bool, tracking);
        QFETCH(int, before);
        QFETCH(int, idle);
        if (tracking)
            f->session.Start("Alpha", 7);
        f->session.ChangeStatus(RosterManager::STATUS(before));
        // One millisecond under the threshold the test expects: the status must not move.
        m_desktop->SetIdleMs(899999);
        m->Check();
        QCOMPARE(int(f->session.Status()), before);
        m_desktop->SetIdleMs(900000);
        // Two checks at the limit, yet the stop line is counted once below, so a repeated idle
        // check does not stop again.
        m->Check();
        m->Check();
        QCOMPARE(int(f->session.Status()), idle);
        QCOMPARE(f->LogText().count("Tracking time stopped by idle time"), 1);
        m_desktop->SetIdleMs(5000); // input, but not within the last second
        m->Check();
        QCOMPARE(int(f->session.Status()), idle);
        // Fresh input restores the status from before the idle, and tracking resumes only if it
        // was running.
        m_desktop->SetIdleMs(200);
        m->Check();
        QCOMPARE(int(f->session.Status()), before);
        QCOMPARE(f->session.IsTracking(), tracking);
    }

    void lockAndScreenSaver_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("stops");
        QTest::newRow("lock, setting off") << true << false << false;
        QTest::newRow("lock, setting on") << true << true << true;
        QTest::newRow("screen saver, setting off") << false << false << false;
        QTest::newRow("screen saver, setting on") << false << true << true;
    }
    void lockAndScreenSaver()
    {
        QFETCH(bool, locked);
        QFETCH(bool, setting);
        QFETCH(bool, stops);
        SessionFixture::Set("STOP_WHILE_COMPUTER_IS_LOCKED", setting);
        f->session.Start("Alpha", 7);
        if (locked)
            m_desktop->SetLocked(true);
        else
            m_desktop->SetScreenSaverRunning(true);
        m->Check();
        // Lock and screen saver stop tracking only when the setting is on; the log names which one
        // stopped it.
        QCOMPARE(f->session.IsTracking(), !stops);
        QCOMPARE(
            f->LogText().contains(locked ? "stopped by system lock" : "stopped by screensaver"),
            stops);
    }

    void networkWhileTracking()
    {
        m_online = false;
        m->Check();
        QCOMPARE(f->session.Status(), RosterManager::STATUS_ONLINE); // not tracking: unchanged
        f->session.Start("Alpha", 7);
        m->Check();
        // Offline while tracking gives STATUS_CACHED; back online it becomes
        // STATUS_ONLINE_TRACKING.
        QCOMPARE(f->session.Status(), RosterManager::STATUS_CACHED);
        m_online = true;
        m->Check();
        QCOMPARE(f->session.Status(), RosterManager::STATUS_ONLINE_TRACKING);
    }

    // A remote service: the interfaces' changes alone, told by the watcher, move the status
    // while tracking; no timer runs for them.
    void networkEventsWhileTracking()
    {
        // The fake watcher starts online; its Set calls below are the only network changes in this
        // case.
        FakeNetworkWatcher watcher(true);
        NetworkWatcher::SetShared(&watcher);
        // A non-loopback host, so the network state comes from the watcher instead of the
        // always-online path.
        f->network.SetHost("diary.example.org");
        startEventDriven();
        f->session.Start("Alpha", 7);
        QTRY_COMPARE(f->session.Status(), RosterManager::STATUS_ONLINE_TRACKING);
        watcher.Set(false);
        QTRY_COMPARE(f->session.Status(), RosterManager::STATUS_CACHED);
        QVERIFY(!m->Timer().isActive());
        watcher.Set(true);
        QTRY_COMPARE(f->session.Status(), RosterManager::STATUS_ONLINE_TRACKING);
    }

    void timerRunsForWhatIsNotTold_data()
    {
        QTest::addColumn<bool>("desktopTells");
        QTest::addColumn<bool>("networkTells");
        QTest::addColumn<bool>("countsTold");
        QTest::addColumn<bool>("timer");
        // The timer stays off only when desktop, network and counts are all signalled; any one
        // polled turns it on.
        QTest::newRow("everything told") << true << true << true << false;
        QTest::newRow("desktop asked") << false << true << true << true;
        QTest::newRow("network asked") << true << false << true << true;
        QTest::newRow("counts asked") << true << true << false << true;
    }
    void timerRunsForWhatIsNotTold()
    {
        QFETCH(bool, desktopTells);
        QFETCH(bool, networkTells);
        QFETCH(bool, countsTold);
        QFETCH(bool, timer);
        // Clearing the online test makes the network count as told, as in startEventDriven.
        if (networkTells)
            NetworkChecker::SetOnlineTest({});
        m_desktop->SetSignalsChanges(desktopTells);
        m->SetDesktopState(m_desktop.get());
        // The monitor hands the desktop the idle limit to watch when the desktop is set.
        QCOMPARE(m_desktop->WatchedIdleLimit(), qint64(Intervals::IdleLimit));
        m->SetCountsSignalled(countsTold);
        QVERIFY(!m->Timer().isActive());
        m->Start();
        QCOMPARE(m->Timer().isActive(), timer);
        m->Stop();
        QVERIFY(!m->Timer().isActive());
    }

    // A back end whose events begin (or end) after the start: the timer follows.
    void timerFollowsWhenTheDesktopBeginsToTell()
    {
        NetworkChecker::SetOnlineTest({});
        m->SetCountsSignalled(true);
        m->Start();
        // The desktop does not signal yet, so the monitor polls on its timer.
        QVERIFY(m->Timer().isActive());
        m_desktop->SetSignalsChanges(true);
        m_desktop->SetIdleMs(0); // the back end tells its watch is in place
        QTRY_VERIFY(!m->Timer().isActive());
        m_desktop->SetLocked(false); // told; still not polled
        QCoreApplication::processEvents();
        QVERIFY(!m->Timer().isActive());
    }

    // The desktop's events alone drive the checks: the same changes and log lines as ticks.
    void desktopEvents_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("status"); // after the event (a stop gives 6: private when stopped)
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("idle reaches the limit")
            << "idle" << 3 << true << "Tracking time stopped by idle time";
        QTest::newRow("input returns") << "input" << 1 << true << "";
        QTest::newRow("lock on") << "lock" << 6 << false << "Tracking time stopped by system lock";
        QTest::newRow("screen saver on")
            << "screen saver" << 6 << false << "Tracking time stopped by screensaver";
        QTest::newRow("tracking starts while locked")
            << "start locked" << 6 << false << "Tracking time stopped by system lock";
    }
    void desktopEvents()
    {
        QFETCH(QString, event);
        QFETCH(int, status);
        QFETCH(bool, tracking);
        QFETCH(QString, logLine);
        SessionFixture::Set("STOP_WHILE_COMPUTER_IS_LOCKED", true);
        startEventDriven();
        // The lock comes before tracking starts, so the start itself must be stopped by the lock.
        if (event == "start locked")
            m_desktop->SetLocked(true);
        f->session.Start("Alpha", 7);
        QCoreApplication::processEvents();
        // Tracking has started, yet no timer runs: every change below arrives as an event.
        QVERIFY(!m->Timer().isActive());

        if (event == "idle")
            m_desktop->SetIdleMs(Intervals::IdleLimit);
        else if (event == "input") {
            // The input row first reaches idle and waits for the idle status, so the 10 ms input
            // is a real return.
            m_desktop->SetIdleMs(Intervals::IdleLimit);
            QTRY_COMPARE(int(f->session.Status()), 3);
            m_desktop->SetIdleMs(10);
        } else if (event == "lock")
            m_desktop->SetLocked(true);
        else if (event == "screen saver")
            m_desktop->SetScreenSaverRunning(true);
        QTRY_COMPARE(int(f->session.Status()), status);
        QCOMPARE(f->session.IsTracking(), tracking);
        if (!logLine.isEmpty())
            QCOMPARE(f->LogText().count(logLine), 1);
    }

    // Neither the desktop nor the counts signal here, so only the timer's ticks can notice the
    // lock; QTRY waits for one.
    void idleAndLockWithoutEventsAreAskedOnTheTimer()
    {
        SessionFixture::Set("STOP_WHILE_COMPUTER_IS_LOCKED", true);
        m->Start();
        f->session.Start("Alpha", 7);
        m_desktop->SetLocked(true);
        QTRY_VERIFY(!f->session.IsTracking());
        QVERIFY(f->LogText().contains("stopped by system lock"));
    }

    void toldCounts()
    {
        int chats = 0;
        m->SetChatCount([&chats] { return chats; });
        m->SetGroupCount([] { return 2; });
        QSignalSpy changed(m.get(), &PresenceMonitor::CountTextChanged);
        startEventDriven();
        // Start emits once with the current counts; with zero chats the groups are shown.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toString(), QString("2 groups"));
        chats = 1;
        QTest::qWait(300); // not asked
        QCOMPARE(changed.count(), 1);
        // CountsChanged re-reads the counts and emits the new text, 1 chat, at once.
        m->CountsChanged();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toString(), QString("1 chat"));
        // After Stop, a CountsChanged emits nothing.
        m->Stop();
        chats = 2;
        m->CountsChanged(); // signed out: nothing
        QCOMPARE(changed.count(), 2);
    }

    void countText_data()
    {
        QTest::addColumn<int>("chats");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("text");
        QTest::newRow("one chat") << 1 << 3 << "1 chat";
        // Any chats win over groups: 4 chats and 3 groups give "4 chats"; zero of both gives no
        // text.
        QTest::newRow("chats before groups") << 4 << 3 << "4 chats";
        QTest::newRow("one group") << 0 << 1 << "1 group";
        QTest::newRow("groups") << 0 << 2 << "2 groups";
        QTest::newRow("nothing") << 0 << 0 << "";
    }
    void countText()
    {
        QFETCH(int, chats);
        QFETCH(int, groups);
        QFETCH(QString, text);
        m->SetChatCount([chats] { return chats; });
        m->SetGroupCount([groups] { return groups; });
        QSignalSpy changed(m.get(), &PresenceMonitor::CountTextChanged);
        m->Check();
        m->Check(); // unchanged counts: said once
        // An empty text is never emitted, so the nothing row expects no signal at all.
        QCOMPARE(changed.count(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty())
            QCOMPARE(changed.first().at(0).toString(), text);
    }
};

KW_TEST_MAIN(TestPresenceMonitor)
#include "tst_presencemonitor.moc"
