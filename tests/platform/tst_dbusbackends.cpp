/*
 * Tests the GNOME Mutter idle-monitor state, the portal screenshot capture and the portal global
 * hotkeys against python3-dbusmock services on a private bus. initTestCase skips the whole suite
 * when dbusmock is missing. Otherwise it starts the bus and writes a two-colour source picture.
 * Each test starts only the mocks it needs, and cleanup stops both mocks and empties the shots
 * folder, so every test begins with no services on the bus. The Mutter mock is built method by
 * method from Python bodies that keep the idle time, a call counter and the watches on the mock
 * object. The portal mock comes from a template script given the picture and folder as JSON
 * parameters.
 */
#include "dbus/mutterdesktopstate.h"
#include "dbus/portaldesktopcapture.h"
#include "dbus/portalglobalhotkeys.h"
#include "dbusmockbus.h"
#include "fake/fakedesktopstate.h"
#include "hotkeyactions.h"
#include "testmain.h"

#include <QDBusArgument>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

const QString MutterName = "org.gnome.Mutter.IdleMonitor";
const QString MutterPath = "/org/gnome/Mutter/IdleMonitor/Core";
const QString PortalName = "org.freedesktop.portal.Desktop";
const QString PortalPath = "/org/freedesktop/portal/desktop";
// Methods that steer a mock rather than act as the mocked service, such as AddMethod or the
// portal's test controls, are called on this interface.
const QString MockInterface = "org.freedesktop.DBus.Mock";

} // namespace

// The D-Bus back ends of Wayland desktops against mocked services on a private bus: the
// compositor's idle monitor, and the desktop portal's screenshot and global shortcuts calls.
class TestDBusBackends : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after every test function and data row.
    void cleanup();

    void idleTimeFollowsTheMonitor();
    void idleTimeGrowsBetweenAnswers();
    void idleTimeIsUnknownWithoutAnswer_data();
    void idleTimeIsUnknownWithoutAnswer();
    void lockComesFromTheOtherStateAndNoTitle();
    void idleLimitCrossingsComeFromWatches_data();
    void idleLimitCrossingsComeFromWatches();
    void watchesNeedALockThatTells();

    void servicesAreFoundOnlyWhenPresent();

    void screenshotIsReadAndItsFileDeleted_data();
    void screenshotIsReadAndItsFileDeleted();
    void failedScreenshotGivesNoPicture_data();
    void failedScreenshotGivesNoPicture();
    void singleScreenIsCutFromTheDesktop();

    void triggers_data();
    void triggers();
    void shortcutsAreBoundAndActivationsReported();
    void changedKeysAreBoundAgain();
    void refusedBindingIsReported_data();
    void refusedBindingIsReported();
    void hotKeyActionGetsItsId();

private:
    bool startMutter(const QString &getIdletimeCode, bool watches = true);
    qint64 mutterCount(const QString &what);
    bool startPortal();
    bool portalCall(
        const QString &method, const QVariantList &args, QVariantList *results = nullptr);
    QList<QPair<QString, QString>> bound();

    DBusMockBus m_bus;
    kwtest::ChildProcess m_mutter;
    kwtest::ChildProcess m_portal;
    // Holds source.png and the shots folder the portal mock writes into; both are removed with the
    // object.
    QTemporaryDir m_folder;
    QImage m_picture;
};

void TestDBusBackends::initTestCase()
{
    if (!DBusMockBus::MockAvailable())
        QSKIP("python3-dbusmock is not installed");
    QVERIFY(m_bus.Start());
    QVERIFY(m_folder.isValid());
    // A picture with distinct halves, so that a cut or a swap shows.
    m_picture = QImage(64, 48, QImage::Format_RGB32);
    m_picture.fill(Qt::blue);
    // The temporary QPainter is destroyed at the end of this statement, so painting is finished
    // before the save.
    QPainter(&m_picture).fillRect(0, 0, 32, 48, Qt::red);
    QVERIFY(m_picture.save(m_folder.filePath("source.png")));
    // startPortal passes this folder to the portal mock as the place for its screenshots.
    QDir().mkpath(m_folder.filePath("shots"));
}

void TestDBusBackends::cleanup()
{
    // Runs even for tests that started neither mock, which works because StopMock only waits for
    // the name to be absent.
    QVERIFY(m_bus.StopMock(m_mutter, MutterName));
    QVERIFY(m_bus.StopMock(m_portal, PortalName));
    QDir shots(m_folder.filePath("shots"));
    // System is added so that entries Files alone skips, such as FIFOs or sockets on Unix, are
    // removed too.
    for (const QString &name : shots.entryList(QDir::Files | QDir::System))
        shots.remove(name);
}

// `getIdletimeCode` is the Python body of GetIdletime. SetIdle(t) stores `self.idle` and fires
// the watches as the monitor would: an idle watch whose time the idle time reaches, and every
// user-active watch when the idle time goes down (input), which it then drops.
bool TestDBusBackends::startMutter(const QString &getIdletimeCode, bool watches)
{
    // Worked example: watches {1: 5000, 2: 0} with idle 100. SetIdle(5000) fires watch 1, because
    // 100 < 5000 <= 5000, and skips watch 2, because the idle time rose. SetIdle(10) then fires
    // watch 2 and deletes it, because 10 < 5000. Watch 1 stays and fires only on the next upward
    // crossing of 5000.
    const QString setIdle = R"(prev = getattr(self, 'idle', 0)
self.idle = args[0]
w = getattr(self, 'watches', {})
for i, t in list(w.items()):
    if (t == 0 and args[0] < prev) or (t > 0 and prev < t <= args[0]):
        if t == 0:
            del w[i]
        self.EmitSignal('org.gnome.Mutter.IdleMonitor', 'WatchFired', 'u', [dbus.UInt32(i)])
)";
    // Watch ids start at 1 and increase. %1 is the watch's idle time, and 0 marks a user-active
    // watch.
    const QString addWatch = R"(self.next = getattr(self, 'next', 0) + 1
self.watches = getattr(self, 'watches', {})
self.watches[self.next] = %1
ret = self.next
)";
    // Installs one method on the mock through dbusmock's AddMethod, using D-Bus in and out
    // signatures and a Python body.
    auto add = [this](const QString &method, const QString &in, const QString &out,
                   const QString &code) {
        return m_bus.Call(MutterName, MutterPath, MockInterface, "AddMethod",
            { MutterName, method, in, out, code });
    };
    // The && chain stops at the first failed step. Calls reports the counter that a counting
    // GetIdletime body keeps.
    bool ok = m_bus.StartMock(m_mutter, MutterName, MutterPath, MutterName)
        && add("GetIdletime", "", "t", getIdletimeCode) && add("SetIdle", "t", "", setIdle)
        && add("Calls", "", "i", "ret = getattr(self, 'calls', 0)");
    // With watches false, the monitor offers only GetIdletime, SetIdle and Calls, which lets tests
    // cover a monitor without watch methods.
    if (ok && watches) {
        ok = add("AddIdleWatch", "t", "u", addWatch.arg("args[0]"))
            && add("AddUserActiveWatch", "", "u", addWatch.arg("0"))
            && add("RemoveWatch", "u", "", "getattr(self, 'watches', {}).pop(args[0], None)")
            && add("Watches", "s", "t",
                "ret = 0\n"
                "for t in getattr(self, 'watches', {}).values():\n"
                "    ret += (t == 0) == (args[0] == 'active')\n");
    }
    return ok;
}

// GetIdletime calls so far, or the count of "idle" or "active" watches held.
qint64 TestDBusBackends::mutterCount(const QString &what)
{
    QVariantList results;
    // Both helper methods were added on the MutterName interface, not the mock interface. -1 marks
    // a failed call.
    const bool ok = what == "calls"
        ? m_bus.Call(MutterName, MutterPath, MutterName, "Calls", {}, &results)
        : m_bus.Call(MutterName, MutterPath, MutterName, "Watches", { what }, &results);
    return ok ? results.value(0).toLongLong() : -1;
}

bool TestDBusBackends::startPortal()
{
    const QString parameters
        = QString(R"({"picture": "%1", "folder": "%2"})")
              .arg(m_folder.filePath("source.png"), m_folder.filePath("shots"));
    // KW_SOURCE_DIR locates the template in the source tree; when it is unset, the path starts at
    // "/tests".
    return m_bus.StartTemplate(m_portal, PortalName,
        qEnvironmentVariable("KW_SOURCE_DIR") + "/tests/platform/dbusportalmock.py", parameters);
}

bool TestDBusBackends::portalCall(
    const QString &method, const QVariantList &args, QVariantList *results)
{
    return m_bus.Call(PortalName, PortalPath, MockInterface, method, args, results);
}

// (id, preferred trigger) of every shortcut the portal holds.
QList<QPair<QString, QString>> TestDBusBackends::bound()
{
    QList<QPair<QString, QString>> result;
    QVariantList results;
    if (!portalCall("GetBound", {}, &results))
        return result;
    // The answer comes as an undecoded QDBusArgument, which is read as an array of (id, trigger)
    // string structures.
    const QDBusArgument array = results.value(0).value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        QString id;
        QString trigger;
        array.beginStructure();
        array >> id >> trigger;
        array.endStructure();
        result.append({ id, trigger });
    }
    array.endArray();
    // Sorting makes the comparison independent of the order in which the portal lists the
    // shortcuts.
    std::sort(result.begin(), result.end());
    return result;
}

// Each GetIdletime call raises the call counter and returns the stored idle time, which is 0
// before any SetIdle.
const char *const CountingIdle
    = "self.calls = getattr(self, 'calls', 0) + 1; ret = getattr(self, 'idle', 0)";

void TestDBusBackends::idleTimeFollowsTheMonitor()
{
    QVERIFY(startMutter(CountingIdle));
    QVERIFY(m_bus.Call(
        MutterName, MutterPath, MutterName, "SetIdle", { QVariant::fromValue(qulonglong(5000)) }));
    MutterDesktopState state(nullptr, m_bus.Connection(), 0);
    QTRY_VERIFY(state.IdleMs() >= 5000);
    // The upper bound keeps the reading tied to the stored 5000 plus the time since the answer.
    QVERIFY(state.IdleMs() < 5000 + 5000);

    // Input resets it.
    QVERIFY(m_bus.Call(
        MutterName, MutterPath, MutterName, "SetIdle", { QVariant::fromValue(qulonglong(20)) }));
    QTRY_VERIFY(state.IdleMs() >= 0 && state.IdleMs() < 2000);
}

void TestDBusBackends::idleTimeGrowsBetweenAnswers()
{
    QVERIFY(startMutter(CountingIdle));
    QVERIFY(m_bus.Call(
        MutterName, MutterPath, MutterName, "SetIdle", { QVariant::fromValue(qulonglong(5000)) }));
    // With 60000 here, the test below expects IdleMs to keep growing between reads and to cost
    // exactly one GetIdletime call.
    MutterDesktopState state(nullptr, m_bus.Connection(), 60000);
    QTRY_VERIFY(state.IdleMs() >= 5000);
    const qint64 first = state.IdleMs();
    QTest::qWait(300);
    // No new answer is fetched, yet after 300 ms the reading must have grown by at least 300.
    QVERIFY(state.IdleMs() >= first + 300);
    // One question for the whole refresh time.
    QVariantList calls;
    QVERIFY(m_bus.Call(MutterName, MutterPath, MutterName, "Calls", {}, &calls));
    QCOMPARE(calls.value(0).toInt(), 1);
}

void TestDBusBackends::idleTimeIsUnknownWithoutAnswer_data()
{
    QTest::addColumn<QString>("monitor"); // GetIdletime body; empty = no service

    // An empty body means no Mutter mock is started, so the service name is missing from the bus.
    QTest::newRow("no monitor") << "";
    QTest::newRow("monitor fails")
        << "raise dbus.exceptions.DBusException('no', name='org.example.Failed')";
}

void TestDBusBackends::idleTimeIsUnknownWithoutAnswer()
{
    QFETCH(QString, monitor);
    if (!monitor.isEmpty())
        QVERIFY(startMutter(monitor));
    MutterDesktopState state(nullptr, m_bus.Connection(), 0);
    // Reads repeatedly over about 250 ms, so a late answer that replaced -1 would show.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(state.IdleMs(), qint64(-1));
        QTest::qWait(50);
    }
}

void TestDBusBackends::lockComesFromTheOtherStateAndNoTitle()
{
    // The state takes ownership of the fake. The reference is kept so the test can change the fake
    // afterwards.
    auto fake = std::make_unique<FakeDesktopState>();
    FakeDesktopState &lock = *fake;
    lock.SetForegroundWindowTitle("A window of XWayland");
    MutterDesktopState state(std::move(fake), m_bus.Connection(), 0);
    QVERIFY(!state.IsLocked());
    QVERIFY(!state.IsScreenSaverRunning());
    lock.SetLocked(true);
    lock.SetScreenSaverRunning(true);
    QVERIFY(state.IsLocked());
    QVERIFY(state.IsScreenSaverRunning());
    // A title is set on the fake, yet the Mutter state reports an empty one.
    QCOMPARE(state.ForegroundWindowTitle(), QString());
}

void TestDBusBackends::idleLimitCrossingsComeFromWatches_data()
{
    QTest::addColumn<qulonglong>("idleAtStart");
    QTest::addColumn<bool>("watches"); // the monitor offers them

    QTest::newRow("active at start") << qulonglong(100) << true;
    // 9000 is already past the 5000 limit when the watches are set.
    QTest::newRow("idle past the limit at start") << qulonglong(9000) << true;
    QTest::newRow("monitor without watches") << qulonglong(100) << false;
}

void TestDBusBackends::idleLimitCrossingsComeFromWatches()
{
    QFETCH(qulonglong, idleAtStart);
    QFETCH(bool, watches);
    const qint64 limit = 5000;
    auto setIdle = [this](qulonglong ms) {
        return m_bus.Call(
            MutterName, MutterPath, MutterName, "SetIdle", { QVariant::fromValue(ms) });
    };
    QVERIFY(startMutter(CountingIdle, watches));
    QVERIFY(setIdle(idleAtStart));
    MutterDesktopState state(nullptr, m_bus.Connection(), 0);
    QSignalSpy changed(state.Notifier(), &DesktopStateNotifier::Changed);
    QVERIFY(!state.SignalsChanges());
    state.WatchIdleLimit(limit);
    // Without watch methods, SignalsChanges stays false and IdleMs keeps following GetIdletime
    // answers.
    if (!watches) {
        // Asked as before.
        QTest::qWait(300);
        QVERIFY(!state.SignalsChanges());
        QTRY_VERIFY(state.IdleMs() >= 100 && state.IdleMs() < 5000);
        QVERIFY(setIdle(9000));
        QTRY_VERIFY(state.IdleMs() >= 9000);
        return;
    }
    // With watches, SignalsChanges turns true once they are set up, and exactly one idle watch
    // must exist.
    QTRY_VERIFY(state.SignalsChanges());
    QCOMPARE(mutterCount("idle"), qint64(1));
    // 100 gives false and 9000 gives true, which chooses whether the upward crossing is tested
    // first.
    const bool idleFirst = idleAtStart >= qulonglong(limit);
    if (!idleFirst) {
        QTRY_VERIFY(state.IdleMs() >= 0);
        QVERIFY(state.IdleMs() < limit);
        // The limit reached: told, and no question asked for it.
        const qint64 calls = mutterCount("calls");
        changed.clear();
        // SetIdle(5000) fires the idle watch, because the previous value 100 < 5000 <= 5000.
        QVERIFY(setIdle(limit));
        QTRY_VERIFY(!changed.isEmpty());
        QVERIFY(state.IdleMs() >= limit);
        // After the idle watch fires, a user-active watch is expected to be added for the way
        // back.
        QTRY_COMPARE(mutterCount("active"), qint64(1));
        QTest::qWait(100);
        QVERIFY(state.IdleMs() >= limit);
        QCOMPARE(mutterCount("calls"), calls + 1); // where it stands once the active watch is set
    }
    QTRY_VERIFY(state.IdleMs() >= limit);
    QTRY_COMPARE(mutterCount("active"), qint64(1));

    // Input: told, the idle time starts again, the active watch is gone.
    changed.clear();
    const qint64 calls = mutterCount("calls");
    // 10 is below the previous idle time, so the mock fires the user-active watch and deletes it.
    QVERIFY(setIdle(10));
    QTRY_VERIFY(!changed.isEmpty());
    QVERIFY(state.IdleMs() < 999);
    QCOMPARE(mutterCount("active"), qint64(0));
    // These reads after input must be served without asking the monitor, so the call count stays
    // the same.
    for (int i = 0; i < 3; ++i)
        state.IdleMs();
    QTest::qWait(100);
    QCOMPARE(mutterCount("calls"), calls);
    // Growing while active never reads as past the limit before the watch says so.
    QVERIFY(setIdle(limit - 1));
    QTest::qWait(100);
    QVERIFY(state.IdleMs() < limit);
    QCOMPARE(mutterCount("idle"), qint64(1));
}

void TestDBusBackends::watchesNeedALockThatTells()
{
    QVERIFY(startMutter(CountingIdle));
    auto fake = std::make_unique<FakeDesktopState>();
    FakeDesktopState &lock = *fake;
    MutterDesktopState state(std::move(fake), m_bus.Connection(), 0);
    state.WatchIdleLimit(5000);
    QTRY_COMPARE(mutterCount("idle"), qint64(1));
    QTest::qWait(100);
    // The fake's SignalsChanges is false at first, so the state cannot use watches yet even though
    // the idle watch exists.
    QVERIFY(!state.SignalsChanges()); // the lock is asked on a timer
    lock.SetSignalsChanges(true);
    QVERIFY(state.SignalsChanges());
    QSignalSpy changed(state.Notifier(), &DesktopStateNotifier::Changed);
    lock.SetLocked(true);
    QTRY_VERIFY(!changed.isEmpty());
    QVERIFY(state.IsLocked());
}

void TestDBusBackends::servicesAreFoundOnlyWhenPresent()
{
    const QDBusConnection bus = m_bus.Connection();
    // With no services on the bus, each factory must return nothing.
    QVERIFY(!MutterDesktopState::CreateIfAvailable(nullptr, bus));
    QVERIFY(!PortalDesktopCapture::CreateIfAvailable(bus));
    QVERIFY(!PortalGlobalHotKeys::CreateIfAvailable(bus));

    // The smallest GetIdletime body that answers, so the Mutter service is present.
    QVERIFY(startMutter("ret = 0"));
    QVERIFY(startPortal());
    QVERIFY(MutterDesktopState::CreateIfAvailable(nullptr, bus));
    QVERIFY(PortalDesktopCapture::CreateIfAvailable(bus));
    QVERIFY(PortalGlobalHotKeys::CreateIfAvailable(bus));
}

void TestDBusBackends::screenshotIsReadAndItsFileDeleted_data()
{
    QTest::addColumn<bool>("worker");

    QTest::newRow("GUI thread") << false;
    QTest::newRow("worker thread") << true;
}

void TestDBusBackends::screenshotIsReadAndItsFileDeleted()
{
    QFETCH(bool, worker);
    QVERIFY(startPortal());
    PortalDesktopCapture capture(m_bus.Connection());
    QImage image;
    if (worker) {
        // QThread::create runs only the lambda with no event loop in that thread, so GrabDesktop
        // must get its answer without one. QTRY keeps the GUI event loop turning meanwhile.
        std::unique_ptr<QThread> thread(QThread::create([&] { image = capture.GrabDesktop(); }));
        thread->start();
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 15000);
    } else {
        image = capture.GrabDesktop();
    }
    QCOMPARE(image.size(), m_picture.size());
    // The conversion removes format differences from the loaded file, so the pixel comparison
    // shows any cut or swap of the halves.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), m_picture);
    // The file written for the first grab must be deleted after it is read, while the source
    // picture stays.
    QVERIFY(!QFile::exists(m_folder.filePath("shots/Screenshot-1.png")));
    QVERIFY(QFile::exists(m_folder.filePath("source.png")));

    // Each grab is a new question.
    QVERIFY(!capture.GrabDesktop().isNull());
    // The second grab gets its own file number, which must also be gone afterwards.
    QVERIFY(!QFile::exists(m_folder.filePath("shots/Screenshot-2.png")));
}

void TestDBusBackends::failedScreenshotGivesNoPicture_data()
{
    QTest::addColumn<QString>("mode");

    QTest::newRow("refused by the user") << "refused";
    QTest::newRow("portal failed") << "failed";
    QTest::newRow("call refused") << "error";
    QTest::newRow("no answer") << "silent";
    QTest::newRow("not a picture") << "garbage";
    QTest::newRow("not a local file") << "remote";
    QTest::newRow("link to another file") << "link";
    // An empty mode means no portal at all, rather than a portal mode.
    QTest::newRow("no portal") << "";
}

void TestDBusBackends::failedScreenshotGivesNoPicture()
{
    QFETCH(QString, mode);
    if (!mode.isEmpty()) {
        QVERIFY(startPortal());
        QVERIFY(portalCall("SetScreenshotMode", { mode }));
    }
    PortalDesktopCapture capture(m_bus.Connection());
    // A 1000 ms limit keeps the "silent" row, where no answer ever comes, short.
    capture.SetTimeoutMs(1000);
    QVERIFY(capture.GrabDesktop().isNull());
    // What was written is not left behind, and nothing else is removed.
    QCOMPARE(
        QDir(m_folder.filePath("shots")).entryList(QDir::Files | QDir::NoSymLinks), QStringList());
    QVERIFY(QFile::exists(m_folder.filePath("source.png")));
}

void TestDBusBackends::singleScreenIsCutFromTheDesktop()
{
    QVERIFY(startPortal());
    PortalDesktopCapture capture(m_bus.Connection());
    QCOMPARE(capture.CountScreens(), QGuiApplication::screens().size());
    // Indexes -1 and the screen count are out of range and give no picture.
    QVERIFY(capture.GrabScreen(-1).isNull());
    QVERIFY(capture.GrabScreen(capture.CountScreens()).isNull());
    // One screen: the whole picture.
    if (capture.CountScreens() == 1)
        QCOMPARE(capture.GrabScreen(0).size(), m_picture.size());
}

void TestDBusBackends::triggers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("trigger");

    const int ctrlAlt = GlobalHotKeys::ModControl | GlobalHotKeys::ModAlt;
    QTest::newRow("Ctrl+Alt+M") << int(Qt::Key_M) << ctrlAlt << "CTRL+ALT+m";
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(GlobalHotKeys::ModShift) << "SHIFT+F5";
    QTest::newRow("all modifiers, digit")
        << int(Qt::Key_7) << int(ctrlAlt | GlobalHotKeys::ModShift | GlobalHotKeys::ModMeta)
        << "CTRL+ALT+SHIFT+LOGO+7";
    QTest::newRow("plain key") << int(Qt::Key_Q) << 0 << "q";
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << ctrlAlt << "CTRL+ALT+KP_Add";
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << "Page_Down";
    // Caps Lock has no trigger, so its native key is 0 and registering it must be refused as
    // unsupported.
    QTest::newRow("no such key") << int(Qt::Key_CapsLock) << ctrlAlt << "";
}

void TestDBusBackends::triggers()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, trigger);

    PortalGlobalHotKeys hotKeys(m_bus.Connection());
    const quint32 native = hotKeys.NativeKey(key);
    // The native key is 0 exactly when no trigger string exists.
    QCOMPARE(native == 0, trigger.isEmpty());
    QCOMPARE(PortalGlobalHotKeys::Trigger(quint32(key), quint32(modifiers)), trigger);
    if (trigger.isEmpty())
        QCOMPARE(
            hotKeys.Register(quint32(key), quint32(modifiers)), GlobalHotKeys::Grab::Unsupported);
}

void TestDBusBackends::shortcutsAreBoundAndActivationsReported()
{
    QVERIFY(startPortal());
    PortalGlobalHotKeys hotKeys(m_bus.Connection());
    QSignalSpy finished(&hotKeys, &PortalGlobalHotKeys::BindingFinished);
    QSignalSpy activated(&hotKeys, &GlobalHotKeys::Activated);
    const quint32 ctrlAlt = GlobalHotKeys::ModControl | GlobalHotKeys::ModAlt;
    QCOMPARE(
        hotKeys.Register(hotKeys.NativeKey(Qt::Key_M), ctrlAlt), GlobalHotKeys::Grab::Registered);
    QCOMPARE(hotKeys.Register(hotKeys.NativeKey(Qt::Key_F5), GlobalHotKeys::ModShift),
        GlobalHotKeys::Grab::Registered);
    // Two registrations must lead to a single finished binding pass.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(hotKeys.IsBound());
    QVERIFY(hotKeys.GrabsKeys());

    const QString idM = PortalGlobalHotKeys::ShortcutId(Qt::Key_M, ctrlAlt);
    const QString idF5 = PortalGlobalHotKeys::ShortcutId(Qt::Key_F5, GlobalHotKeys::ModShift);
    QList<QPair<QString, QString>> expected { { idM, "CTRL+ALT+m" }, { idF5, "SHIFT+F5" } };
    std::sort(expected.begin(), expected.end());
    QCOMPARE(bound(), expected);

    QVERIFY(portalCall("Activate", { QString(), idM }));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toUInt(), quint32(Qt::Key_M));
    QCOMPARE(activated.at(0).at(1).toUInt(), ctrlAlt);

    // Shortcuts of another session, or ids never registered, are not ours.
    QVERIFY(portalCall("Activate", { "/org/freedesktop/portal/desktop/session/other/s", idM }));
    QVERIFY(portalCall("Activate", { QString(), "hotkey-1-2" }));
    QVERIFY(portalCall("Activate", { QString(), idF5 }));
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(activated.at(1).at(0).toUInt(), quint32(Qt::Key_F5));
    // The extra wait lets a late third Activated signal show up.
    QTest::qWait(100);
    QCOMPARE(activated.size(), 2);
}

void TestDBusBackends::changedKeysAreBoundAgain()
{
    QVERIFY(startPortal());
    PortalGlobalHotKeys hotKeys(m_bus.Connection());
    QSignalSpy finished(&hotKeys, &PortalGlobalHotKeys::BindingFinished);
    QSignalSpy activated(&hotKeys, &GlobalHotKeys::Activated);
    hotKeys.Register(Qt::Key_F9, GlobalHotKeys::ModControl);
    QTRY_VERIFY(hotKeys.IsBound());

    // A moved key: the old one goes, the new one comes, in one more pass.
    hotKeys.Unregister(Qt::Key_F9, GlobalHotKeys::ModControl);
    hotKeys.Register(Qt::Key_F8, GlobalHotKeys::ModControl);
    // After the change the binding is stale until the new pass finishes.
    QVERIFY(!hotKeys.IsBound());
    QTRY_VERIFY(hotKeys.IsBound());
    QCOMPARE(finished.size(), 2);
    const QString idF8 = PortalGlobalHotKeys::ShortcutId(Qt::Key_F8, GlobalHotKeys::ModControl);
    QCOMPARE(bound(), (QList<QPair<QString, QString>> { { idF8, "CTRL+F8" } }));

    // The old F9 id no longer belongs to the binding, so its activation must be ignored.
    QVERIFY(portalCall("Activate",
        { QString(), PortalGlobalHotKeys::ShortcutId(Qt::Key_F9, GlobalHotKeys::ModControl) }));
    QVERIFY(portalCall("Activate", { QString(), idF8 }));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toUInt(), quint32(Qt::Key_F8));
}

void TestDBusBackends::refusedBindingIsReported_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("binding refused") << "SetBindResponse";
    QTest::newRow("session refused") << "SetSessionResponse";
}

void TestDBusBackends::refusedBindingIsReported()
{
    // A refusal means the keys are not grabbed: the desktop's own settings must start us.
    QFETCH(QString, refusal);
    QVERIFY(startPortal());
    // Configures the chosen refusal on the mock before any binding starts.
    QVERIFY(portalCall(refusal, { 1u }));
    PortalGlobalHotKeys hotKeys(m_bus.Connection());
    // GrabsKeys is true before any refusal has been seen.
    QVERIFY(hotKeys.GrabsKeys());
    QSignalSpy finished(&hotKeys, &PortalGlobalHotKeys::BindingFinished);
    QSignalSpy changed(&hotKeys, &GlobalHotKeys::GrabsKeysChanged);
    hotKeys.Register(Qt::Key_M, GlobalHotKeys::ModControl);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!hotKeys.IsBound());
    QVERIFY(!hotKeys.GrabsKeys());
    // The switch of GrabsKeys to false is signalled exactly once.
    QCOMPARE(changed.size(), 1);
}

void TestDBusBackends::hotKeyActionGetsItsId()
{
    // The portal's presses reach the program's actions under the usual ids.
    QVERIFY(startPortal());
    // Installs the portal hotkeys as the global instance that HotKeyActions uses. It is reset to
    // null after the actions are destroyed at the end of the scope.
    GlobalHotKeys::SetInstance(std::make_unique<PortalGlobalHotKeys>(m_bus.Connection()));
    auto *hotKeys = static_cast<PortalGlobalHotKeys *>(GlobalHotKeys::Instance());
    {
        HotKeyActions actions;
        QSignalSpy ids(&actions, &HotKeyActions::ShortcutActivated);
        // Action id 2 is expected back unchanged in ShortcutActivated when the portal activates
        // Ctrl+Alt+M.
        QVERIFY(actions.SetShortcut(2, "Ctrl+Alt+M"));
        QTRY_VERIFY(hotKeys->IsBound());
        QVERIFY(portalCall("Activate",
            { QString(),
                PortalGlobalHotKeys::ShortcutId(
                    Qt::Key_M, GlobalHotKeys::ModControl | GlobalHotKeys::ModAlt) }));
        QTRY_COMPARE(ids.size(), 1);
        QCOMPARE(ids.at(0).at(0).toInt(), 2);
    }
    GlobalHotKeys::SetInstance(nullptr);
}

KW_TEST_MAIN(TestDBusBackends)

#include "tst_dbusbackends.moc"
