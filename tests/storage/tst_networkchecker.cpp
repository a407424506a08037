/*
 * Tests NetworkChecker with a fake watcher installed as the shared NetworkWatcher: whether its
 * online answer follows interface changes depends on the host being local or remote, and a test
 * hook overrides that answer without any signal. Host lookups report through HostLookupFinished,
 * where only the latest lookup counts. cleanup clears the shared watcher and the hook after each
 * test, so that neither leaks into later tests. ServiceHost is checked against the ApiUrl setting.
 */
#include "fake/fakenetworkwatcher.h"
#include "networkchecker.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// Whether the network library's bearer thread runs in this process.
bool BearerThreadRuns()
{
    // Lists the process's threads under /proc and checks each thread's name file for the bearer
    // thread's name prefix; this works only where /proc exists.
    const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Qt bearer"))
            return true;
    }
    return false;
}

} // namespace

class TestNetworkChecker : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void noBearerThread();
    void followsTheWatcher_data();
    void followsTheWatcher();
    void hostMovesBetweenLocalAndRemote();
    void testAnswerIsNotSignalled();
    void reachableBeforeFirstLookup();
    void lookup_data();
    void lookup();
    void failedLookupThenSuccess();
    void onlyLatestLookupCounts_data();
    void onlyLatestLookupCounts();
    void serviceHost_data();
    void serviceHost();
};

void TestNetworkChecker::cleanup()
{
    // Runs after every test function, so a fake watcher that lived on a test's stack is no longer
    // shared, and the hook set by testAnswerIsNotSignalled ends.
    NetworkWatcher::SetShared(nullptr);
    NetworkChecker::SetOnlineTest({});
}

// The network library's own scans of the interfaces never start, for any host.
void TestNetworkChecker::noBearerThread()
{
    // Each host gets a new checker; the 50 ms wait gives a thread time to start before /proc is
    // read.
    for (const QString host : { "127.0.0.1", "localhost", "127.0.0.2", "diary.example.org" }) {
        NetworkChecker checker(nullptr, host, 0);
        // No test hook is set here, so the checker reports changes.
        QVERIFY(checker.SignalsChanges());
        checker.IsOnline();
        QTest::qWait(50);
        QVERIFY2(!BearerThreadRuns(), qPrintable(host));
    }
}

void TestNetworkChecker::followsTheWatcher_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("followed");
    QTest::newRow("remote") << QStringLiteral("diary.example.org") << true;
    QTest::newRow("local address") << QStringLiteral("127.0.0.1") << false;
    QTest::newRow("localhost") << QStringLiteral("localhost") << false;
}

void TestNetworkChecker::followsTheWatcher()
{
    QFETCH(QString, host);
    QFETCH(bool, followed);
    // The fake starts online, and Set flips its state.
    FakeNetworkWatcher network(true);
    NetworkWatcher::SetShared(&network);
    NetworkChecker checker(nullptr, host, 0);
    QSignalSpy changed(&checker, &NetworkChecker::OnlineChanged);
    QVERIFY(checker.IsOnline());
    network.Set(false);
    // A remote host goes offline with the watcher, while local hosts stay online.
    QCOMPARE(checker.IsOnline(), !followed);
    network.Set(true);
    QVERIFY(checker.IsOnline());
    if (!followed) {
        QCOMPARE(changed.count(), 0);
        return;
    }
    // One signal per flip: false, then true.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QCOMPARE(changed.at(1).at(0).toBool(), true);
}

// Offline, a move to a remote host goes offline and back to a local one online; once local,
// the interfaces' changes are not told.
void TestNetworkChecker::hostMovesBetweenLocalAndRemote()
{
    FakeNetworkWatcher network(false);
    NetworkWatcher::SetShared(&network);
    NetworkChecker checker(nullptr, QStringLiteral("127.0.0.1"), 0);
    QSignalSpy changed(&checker, &NetworkChecker::OnlineChanged);
    QVERIFY(checker.IsOnline());
    checker.SetHost(QStringLiteral("diary.example.org"));
    QVERIFY(!checker.IsOnline());
    checker.SetHost(QStringLiteral("localhost"));
    QVERIFY(checker.IsOnline());
    network.Set(true);
    network.Set(false);
    // The two signals come from the host moves; the watcher's flips after the move to localhost
    // add none.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QCOMPARE(changed.at(1).at(0).toBool(), true);
}

// A test's own answer is not told by signals.
void TestNetworkChecker::testAnswerIsNotSignalled()
{
    FakeNetworkWatcher network(true);
    NetworkWatcher::SetShared(&network);
    NetworkChecker checker(nullptr, QStringLiteral("diary.example.org"), 0);
    QSignalSpy changed(&checker, &NetworkChecker::OnlineChanged);
    NetworkChecker::SetOnlineTest([] { return false; });
    QVERIFY(!checker.SignalsChanges());
    QVERIFY(!checker.IsOnline());
    network.Set(false);
    // With the hook set, the watcher's flip is not reported.
    QCOMPARE(changed.count(), 0);
}

void TestNetworkChecker::reachableBeforeFirstLookup()
{
    NetworkChecker checker(nullptr, QStringLiteral("localhost"), 0);
    QVERIFY(checker.IsReachable());
}

void TestNetworkChecker::lookup_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("address") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("IPv6 address") << QStringLiteral("::1") << true;
    QTest::newRow("localhost") << QStringLiteral("localhost") << true;
    QTest::newRow("unknown name") << QStringLiteral("no-such-host.invalid") << false;
    // An empty name fails like an unknown one.
    QTest::newRow("empty name") << QString() << false;
}

void TestNetworkChecker::lookup()
{
    QFETCH(QString, host);
    QFETCH(bool, reachable);
    NetworkChecker checker(nullptr, host, 0);
    QSignalSpy finished(&checker, &NetworkChecker::HostLookupFinished);
    checker.LookupHost(host);
    // The answer comes through the event loop, never inside the call.
    QCOMPARE(finished.count(), 0);
    // While the lookup is pending, the previous answer (reachable) still holds.
    QVERIFY(checker.IsReachable());
    // Allows up to 60 s for name resolution.
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), reachable);
    QCOMPARE(checker.IsReachable(), reachable);
}

void TestNetworkChecker::failedLookupThenSuccess()
{
    NetworkChecker checker(nullptr, QString(), 0);
    QSignalSpy finished(&checker, &NetworkChecker::HostLookupFinished);
    checker.LookupHost(QString());
    QVERIFY(finished.wait(60000));
    QVERIFY(!checker.IsReachable());
    checker.LookupHost(QStringLiteral("127.0.0.1"));
    QVERIFY(finished.wait(60000));
    QVERIFY(checker.IsReachable());
}

void TestNetworkChecker::onlyLatestLookupCounts_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("name, then address") << QString() << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("address, then name")
        << QStringLiteral("127.0.0.1") << QStringLiteral("no-such-host.invalid") << false;
    QTest::newRow("address, then address")
        << QStringLiteral("127.0.0.1") << QStringLiteral("::1") << true;
}

void TestNetworkChecker::onlyLatestLookupCounts()
{
    QFETCH(QString, first);
    QFETCH(QString, latest);
    QFETCH(bool, reachable);
    NetworkChecker checker(nullptr, QString(), 0);
    QSignalSpy finished(&checker, &NetworkChecker::HostLookupFinished);
    // Two lookups back to back: only one HostLookupFinished arrives, carrying the second lookup's
    // result.
    checker.LookupHost(first);
    checker.LookupHost(latest);
    QVERIFY(finished.wait(60000));
    // The 200 ms wait gives a late answer for the first lookup time to show up, which the count of
    // one rules out.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), reachable);
    QCOMPARE(checker.IsReachable(), reachable);
}

void TestNetworkChecker::serviceHost_data()
{
    QTest::addColumn<QVariant>("apiUrl");
    QTest::addColumn<QString>("host");
    // With no setting, the checker uses the built-in default host.
    QTest::newRow("default") << QVariant() << QStringLiteral("api.kestrelworkshop.com");
    QTest::newRow("with port") << QVariant(QStringLiteral("https://127.0.0.1:8443"))
                               << QStringLiteral("127.0.0.1");
    QTest::newRow("own host") << QVariant(QStringLiteral("https://diary.example.org"))
                              << QStringLiteral("diary.example.org");
}

void TestNetworkChecker::serviceHost()
{
    QFETCH(QVariant, apiUrl);
    QFETCH(QString, host);
    if (apiUrl.isValid()) // the default row runs first, before any value is set
        SettingsProvider::Instance()->SetValue(QStringLiteral("/service/ApiUrl"), apiUrl);
    QCOMPARE(NetworkChecker::ServiceHost(), host);
}

KW_TEST_MAIN(TestNetworkChecker)
#include "tst_networkchecker.moc"
