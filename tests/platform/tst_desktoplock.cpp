/*
 * Tests how LinuxDesktopState decides whether the desktop is locked, using python-dbusmock
 * services on a private dbus-daemon that stands in for both the session and the system bus. Each
 * test starts a mock screen saver, whose GetActive runs a given Python body, and/or a mock logind
 * session with a LockedHint property. It then builds a state object and polls IsLocked or counts
 * the Notifier's Changed signals. The tests expect IsLocked to be false until an answer arrives,
 * and the screen saver's answer to win over logind's. Later changes should arrive as signals
 * rather than repeated calls. After every test, cleanup stops both mocks and waits until their
 * names leave the bus.
 */
#include "childprocess.h"
#include "dbusmockbus.h"
#include "linux/linuxdesktopstate.h"
#include "testmain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString ScreenSaverName = "org.freedesktop.ScreenSaver";
const QString LogindName = "org.freedesktop.login1";
const QString ScreenSaverPath = "/org/freedesktop/ScreenSaver";
// Session object path that the mock logind serves and LockedHint is added to.
const QString SessionPath = "/org/freedesktop/login1/session/auto";
const QString SessionInterface = "org.freedesktop.login1.Session";
// dbusmock's control interface, through which methods, properties and signals are added or
// emitted.
const QString MockInterface = "org.freedesktop.DBus.Mock";

} // namespace

// The lock as told by mocked screen saver and logind services on a private bus.
class TestDesktopLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void lockComesFromScreenSaverOrLogind_data();
    void lockComesFromScreenSaverOrLogind();
    void answerIsAskedInTheBackgroundAndFollowsChanges();
    void answerIsAskedOnceThenFollowsSignals();
    void changesComeFromSignals_data();
    void changesComeFromSignals();
    void screenSaverServiceComesAndGoes();

private:
    bool mockCall(const QString &name, const QString &path, const QString &interface,
        const QString &method, const QVariantList &args)
    {
        // Returns false if the call to the mock fails.
        return m_mockBus.Call(name, path, interface, method, args);
    }
    bool startScreenSaver(const QString &getActiveCode);
    bool startLogind(bool lockedHint);

    DBusMockBus m_mockBus;
    // Built with an empty name and not connected until initTestCase assigns the private bus
    // connection.
    QDBusConnection m_connection { QString() };
    kwtest::ChildProcess m_screenSaver;
    kwtest::ChildProcess m_logind;
};

void TestDesktopLock::initTestCase()
{
    if (!DBusMockBus::MockAvailable())
        QSKIP("python3-dbusmock is not installed");
    QVERIFY2(m_mockBus.Start(), "dbus-daemon does not start");
    m_connection = m_mockBus.Connection();
}

void TestDesktopLock::cleanupTestCase()
{
    m_screenSaver.stop();
    m_logind.stop();
}

void TestDesktopLock::cleanup()
{
    m_screenSaver.stop();
    m_logind.stop();
    // Waiting for the names to go prevents the next test's state object from finding a leftover
    // service.
    QTRY_VERIFY(!m_connection.interface()->isServiceRegistered(ScreenSaverName));
    QTRY_VERIFY(!m_connection.interface()->isServiceRegistered(LogindName));
}

// `getActiveCode` is the Python body of GetActive, e.g. "ret = True".
bool TestDesktopLock::startScreenSaver(const QString &getActiveCode)
{
    // A fresh mock has no methods, so GetActive is added with no arguments and a boolean ("b")
    // result.
    return m_mockBus.StartMock(m_screenSaver, ScreenSaverName, ScreenSaverPath, ScreenSaverName)
        && mockCall(ScreenSaverName, ScreenSaverPath, MockInterface, "AddMethod",
            { ScreenSaverName, "GetActive", "", "b", getActiveCode });
}

bool TestDesktopLock::startLogind(bool lockedHint)
{
    // The hint is wrapped in QDBusVariant so it is sent to the mock as a D-Bus variant.
    return m_mockBus.StartMock(m_logind, LogindName, SessionPath, SessionInterface)
        && mockCall(LogindName, SessionPath, MockInterface, "AddProperty",
            { SessionInterface, "LockedHint", QVariant::fromValue(QDBusVariant(lockedHint)) });
}

void TestDesktopLock::lockComesFromScreenSaverOrLogind_data()
{
    QTest::addColumn<QString>("screenSaver"); // GetActive body; empty = no service
    QTest::addColumn<int>("logind"); // LockedHint; -1 = no service
    QTest::addColumn<bool>("sessionBus");
    QTest::addColumn<bool>("locked");

    QTest::newRow("screen saver active") << "ret = True" << -1 << true << true;
    QTest::newRow("screen saver inactive") << "ret = False" << -1 << true << false;
    // The screen saver's False is taken even though logind reports locked.
    QTest::newRow("screen saver answers before logind") << "ret = False" << 1 << true << false;
    QTest::newRow("no screen saver, logind locked") << "" << 1 << true << true;
    QTest::newRow("no screen saver, logind unlocked") << "" << 0 << true << false;
    // GetActive replies with a D-Bus error, so the answer falls back to logind.
    QTest::newRow("screen saver fails, logind locked")
        << "raise dbus.exceptions.DBusException('not now', name='org.example.Failed')" << 1 << true
        << true;
    // With the session connection unusable, only logind on the system bus can answer.
    QTest::newRow("no session bus, logind locked") << "ret = False" << 1 << false << true;
    // Neither service runs, so the state must stay unlocked.
    QTest::newRow("nobody answers") << "" << -1 << true << false;
}

void TestDesktopLock::lockComesFromScreenSaverOrLogind()
{
    QFETCH(QString, screenSaver);
    QFETCH(int, logind);
    QFETCH(bool, sessionBus);
    QFETCH(bool, locked);

    if (!screenSaver.isEmpty())
        QVERIFY(startScreenSaver(screenSaver));
    if (logind >= 0)
        QVERIFY(startLogind(logind == 1));

    // The private bus serves as both the session and the system bus.
    const QDBusConnection session = sessionBus ? m_connection : QDBusConnection("kw-no-bus");
    LinuxDesktopState state(session, m_connection);
    QVERIFY(!state.IsLocked()); // nothing known before the first answer
    if (locked) {
        QTRY_VERIFY(state.IsLocked());
    } else {
        // Wait for several complete answers, then check that none said "locked".
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!state.IsLocked());
            QTest::qWait(100);
        }
    }
}

void TestDesktopLock::answerIsAskedInTheBackgroundAndFollowsChanges()
{
    // A slow service does not hold up the caller: the last answer is returned meanwhile.
    QVERIFY(startScreenSaver("import time; time.sleep(0.5); ret = True"));
    LinuxDesktopState state(m_connection, m_connection);
    QVERIFY(!state.IsLocked());
    // Both calls return at once with the unknown (false) state while the slow answer is pending.
    QVERIFY(!state.IsLocked());
    QTRY_VERIFY(state.IsLocked());

    // GetActive is replaced first, so re-asking would not undo the unlock that the signal reports.
    QVERIFY(mockCall(ScreenSaverName, ScreenSaverPath, MockInterface, "AddMethod",
        { ScreenSaverName, "GetActive", "", "b", "ret = False" }));
    QVERIFY(mockCall(ScreenSaverName, ScreenSaverPath, MockInterface, "EmitSignal",
        { ScreenSaverName, "ActiveChanged", "b", QVariantList { false } }));
    QTRY_VERIFY(!state.IsLocked());
}

void TestDesktopLock::answerIsAskedOnceThenFollowsSignals()
{
    // Counts GetActive calls on the mock object. Calls, added next, reads the counter back.
    QVERIFY(startScreenSaver("self.calls = getattr(self, 'calls', 0) + 1; ret = True"));
    QVERIFY(mockCall(ScreenSaverName, ScreenSaverPath, MockInterface, "AddMethod",
        { ScreenSaverName, "Calls", "", "i", "ret = getattr(self, 'calls', 0)" }));
    LinuxDesktopState state(m_connection, m_connection);
    QTRY_VERIFY(state.IsLocked());
    // Repeated IsLocked calls over about 250 ms must not ask GetActive again.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(state.IsLocked());
        QTest::qWait(50);
    }
    const QDBusMessage reply = m_connection.call(
        QDBusMessage::createMethodCall(ScreenSaverName, ScreenSaverPath, ScreenSaverName, "Calls"));
    // Exactly one GetActive call: later answers must come from signals only.
    QCOMPARE(reply.arguments().value(0).toInt(), 1);
}

void TestDesktopLock::changesComeFromSignals_data()
{
    QTest::addColumn<int>("screenSaver"); // GetActive; -1 = no service
    QTest::addColumn<int>("logind"); // LockedHint; -1 = no service
    QTest::addColumn<QString>("signalFrom");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("locked");

    QTest::newRow("screen saver on") << 0 << -1 << "screen saver" << true << true;
    QTest::newRow("screen saver off") << 1 << -1 << "screen saver" << false << false;
    QTest::newRow("logind locks") << -1 << 0 << "logind" << true << true;
    QTest::newRow("logind unlocks") << -1 << 1 << "logind" << false << false;
    QTest::newRow("logind while the screen saver answers") << 0 << 0 << "logind" << true << false;
}

void TestDesktopLock::changesComeFromSignals()
{
    QFETCH(int, screenSaver);
    QFETCH(int, logind);
    QFETCH(QString, signalFrom);
    QFETCH(bool, value);
    QFETCH(bool, locked);

    if (screenSaver >= 0)
        QVERIFY(startScreenSaver(screenSaver ? "ret = True" : "ret = False"));
    if (logind >= 0)
        QVERIFY(startLogind(logind == 1));
    LinuxDesktopState state(m_connection, m_connection);
    QSignalSpy changed(state.Notifier(), &DesktopStateNotifier::Changed);
    // The first answer comes from the screen saver when it runs, otherwise from logind. For
    // example, the row with values 0, 0 starts unlocked because the screen saver says false.
    const bool before = (screenSaver >= 0 ? screenSaver : logind) == 1;
    // Going from unknown (false) to locked must emit Changed.
    if (before)
        QVERIFY(changed.wait(5000));
    QTest::qWait(300); // every first answer is in
    QCOMPARE(state.IsLocked(), before);
    // Drops earlier emissions so that only those caused by the signal below are counted.
    changed.clear();

    if (signalFrom == "screen saver") {
        QVERIFY(mockCall(ScreenSaverName, ScreenSaverPath, MockInterface, "EmitSignal",
            { ScreenSaverName, "ActiveChanged", "b", QVariantList { value } }));
    } else {
        QVariantMap properties { { "LockedHint", value } };
        // UpdateProperties changes LockedHint on the mock and announces the change.
        QVERIFY(mockCall(LogindName, SessionPath, MockInterface, "UpdateProperties",
            { SessionInterface, properties }));
    }
    // In "logind while the screen saver answers", logind's true is outweighed by the screen
    // saver's false, so nothing changes and no Changed is expected.
    if (locked != before) {
        QVERIFY(changed.wait(5000));
        // A single change must produce a single Changed.
        QCOMPARE(changed.count(), 1);
    } else {
        QVERIFY(!changed.wait(300));
    }
    QCOMPARE(state.IsLocked(), locked);
}

// The screen saver service is asked when it comes, and logind again when it goes.
void TestDesktopLock::screenSaverServiceComesAndGoes()
{
    // Only logind runs and reports locked.
    QVERIFY(startLogind(true));
    LinuxDesktopState state(m_connection, m_connection);
    QTRY_VERIFY(state.IsLocked());

    const QString mockFile
        = qEnvironmentVariable("KW_SOURCE_DIR") + "/tests/platform/dbusscreensavermock.py";
    QVERIFY(
        m_mockBus.StartTemplate(m_screenSaver, ScreenSaverName, mockFile, "{\"active\": false}"));
    // The newly appeared screen saver is asked, and its inactive answer overrides logind's locked
    // hint.
    QTRY_VERIFY(!state.IsLocked());
    // The state is expected to follow the template's SetActive without the test polling the
    // service.
    QVERIFY(mockCall(ScreenSaverName, ScreenSaverPath, ScreenSaverName, "SetActive", { true }));
    QTRY_VERIFY(state.IsLocked());
    QVERIFY(mockCall(ScreenSaverName, ScreenSaverPath, ScreenSaverName, "SetActive", { false }));
    QTRY_VERIFY(!state.IsLocked());

    m_screenSaver.stop();
    // With the screen saver gone, logind's locked hint applies again.
    QTRY_VERIFY(state.IsLocked());
}

KW_TEST_MAIN(TestDesktopLock)

#include "tst_desktoplock.moc"
