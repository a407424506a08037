/*
 * Tests LinuxDesktopState against a private X server with no window manager: idle time, screen
 * saver state, change signals, X request counts and the foreground window title. Each test builds
 * its own LinuxDesktopState. The fixture's XTestInput connection both injects input and writes
 * root and window properties. Changes are followed by XSync before the object under test reads
 * them, since it reads over its own connection. cleanup undoes what a row left behind, so the next
 * row starts with no test windows, no active window and the screen saver reset.
 */
#include "linux/linuxdesktopstate.h"
#include "privatexvfb.h"
#include "xtestinput.h"

#include <QSignalSpy>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Idle time, screen saver and foreground window title from a private X server, driven by XTEST
// and by properties the test sets itself (there is no window manager).
class TestDesktopState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void idleGrowsAndInputResetsIt_data();
    void idleGrowsAndInputResetsIt();
    void screenSaverFollowsTheServer();
    void idleLimitCrossingsAreSignalled_data();
    void idleLimitCrossingsAreSignalled();
    void screenSaverChangesAreSignalled();
    void oneRequestPerCheck();
    void foregroundWindowTitle_data();
    void foregroundWindowTitle();
    void withoutDisplayEverythingIsUnknown();

private:
    Display *display() const { return m_input.display(); }
    // With only_if_exists False the atom is created when missing, so these names never give None.
    Atom atom(const char *name) { return XInternAtom(display(), name, False); }
    void setActiveWindow(Window window);
    void giveInput(const QString &kind);

    kwtest::XTestInput m_input;
    // Windows made by the current row, for cleanup to destroy; a window the row already destroyed
    // is taken out of the list so it is not destroyed twice.
    QList<Window> m_windows;
};

// How a row sets _NET_ACTIVE_WINDOW: to the window it made, not at all, or to a window it has
// already destroyed.
enum ActiveWindow { Created, NoActiveWindow, Destroyed };
Q_DECLARE_METATYPE(ActiveWindow)

void TestDesktopState::init()
{
    KW_REQUIRE_DISPLAY();
    QVERIFY(m_input.isOpen());
}

void TestDesktopState::cleanup()
{
    // The X calls below need an open connection; without one there is nothing on the server to
    // undo.
    if (!m_input.isOpen())
        return;
    for (Window window : qAsConst(m_windows))
        XDestroyWindow(display(), window);
    m_windows.clear();
    // Removing the property leaves the root with no active window for the next row.
    XDeleteProperty(display(), DefaultRootWindow(display()), atom("_NET_ACTIVE_WINDOW"));
    // Turns off a screen saver a test forced on, so later tests start with it off.
    XForceScreenSaver(display(), ScreenSaverReset);
    XSync(display(), False);
}

void TestDesktopState::setActiveWindow(Window window)
{
    // Format 32 with one element stores the Window id as one value; passing None stores id 0
    // rather than removing the property.
    XChangeProperty(display(), DefaultRootWindow(display()), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW,
        32, PropModeReplace, reinterpret_cast<unsigned char *>(&window), 1);
    XSync(display(), False);
}

// Any kind other than "key" or "button" falls through to pointer motion, which is how the "motion"
// row is served.
void TestDesktopState::giveInput(const QString &kind)
{
    if (kind == "key")
        m_input.keys(1);
    else if (kind == "button")
        m_input.clicks(1, 3);
    else
        m_input.moves(3);
}

void TestDesktopState::idleGrowsAndInputResetsIt_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("key press") << "key";
    QTest::newRow("button press") << "button";
    QTest::newRow("pointer motion") << "motion";
}

void TestDesktopState::idleGrowsAndInputResetsIt()
{
    QFETCH(QString, input);
    LinuxDesktopState state;

    // A key press first restarts the server's idle counter, so start is near zero and the 600 ms
    // wait decides the next reading.
    m_input.keys(1);
    const qint64 start = state.IdleMs();
    QVERIFY(start >= 0);
    QTest::qWait(600);
    const qint64 later = state.IdleMs();
    // The 100 ms slack below the 600 ms wait absorbs timer granularity; for example start 3 needs
    // later of at least 503.
    QVERIFY2(later >= start + 500, qPrintable(QString("%1 -> %2").arg(start).arg(later)));

    giveInput(input);
    // The state check treats input within the last second as "just now".
    const qint64 after = state.IdleMs();
    // after below later proves the counter restarted; after below 1000 matches the one-second
    // window of the state check.
    QVERIFY2(after >= 0 && after < 1000 && after < later,
        qPrintable(QString("%1 -> %2").arg(later).arg(after)));
}

void TestDesktopState::screenSaverFollowsTheServer()
{
    LinuxDesktopState state;
    QVERIFY(!state.IsScreenSaverRunning());
    XForceScreenSaver(display(), ScreenSaverActive);
    XSync(display(), False);
    // Polled, so the object may see the change on a later check rather than immediately.
    QTRY_VERIFY(state.IsScreenSaverRunning());
    XForceScreenSaver(display(), ScreenSaverReset);
    XSync(display(), False);
    QTRY_VERIFY(!state.IsScreenSaverRunning());
}

void TestDesktopState::idleLimitCrossingsAreSignalled_data()
{
    // Same three input rows as the idle test.
    idleGrowsAndInputResetsIt_data();
}

// An alarm on the server's idle counter tells when idle time reaches the limit and when input
// ends it, with nobody asking in between.
void TestDesktopState::idleLimitCrossingsAreSignalled()
{
    QFETCH(QString, input);
    constexpr qint64 Limit = 700;
    LinuxDesktopState state;
    QVERIFY(!state.SignalsChanges()); // no limit to watch yet
    // Input just before watching means the alarm should fire about Limit ms later, hence the
    // window of 700 to 1199 ms checked below.
    m_input.keys(1);
    state.WatchIdleLimit(Limit);
    QVERIFY(state.SignalsChanges());
    QSignalSpy changed(state.Notifier(), &DesktopStateNotifier::Changed);

    QVERIFY(changed.wait(5000));
    const qint64 idle = state.IdleMs();
    QVERIFY2(idle >= Limit && idle < Limit + 500, qPrintable(QString::number(idle)));
    // Idle grows from about 700 to about 1700 ms here with no second signal.
    QVERIFY(!changed.wait(Limit + 300)); // told once, not again while idle goes on

    giveInput(input);
    QVERIFY(changed.wait(5000));
    // One signal for reaching the limit and one for the input that ended it.
    QCOMPARE(changed.count(), 2);
    QVERIFY(state.IdleMs() < 999);

    // The next idle period is told again.
    QVERIFY(changed.wait(5000));
    QVERIFY(state.IdleMs() >= Limit);
}

void TestDesktopState::screenSaverChangesAreSignalled()
{
    LinuxDesktopState state;
    QSignalSpy changed(state.Notifier(), &DesktopStateNotifier::Changed);
    // On, then off; clearing the spy after each step makes each change prove its own signal.
    for (bool on : { true, false }) {
        XForceScreenSaver(display(), on ? ScreenSaverActive : ScreenSaverReset);
        XSync(display(), False);
        QVERIFY(changed.wait(5000));
        QCOMPARE(state.IsScreenSaverRunning(), on);
        changed.clear();
    }
}

// The state check asks for idle time, then for the screen saver, four times a second: one X
// request each time, counted on the object's own connection.
void TestDesktopState::oneRequestPerCheck()
{
    LinuxDesktopState state;
    for (int check = 0; check < 3; ++check) {
        const quint64 before = state.RequestsSent();
        QVERIFY(state.IdleMs() >= 0);
        QVERIFY(!state.IsScreenSaverRunning());
        // Asking for idle time and then the screen saver costs exactly one request, so the second
        // call reuses the answer of the first.
        QCOMPARE(state.RequestsSent() - before, quint64(1));
        QTest::qWait(250);
    }
    // An answer older than a check is not reused.
    const quint64 before = state.RequestsSent();
    QVERIFY(!state.IsScreenSaverRunning());
    QCOMPARE(state.RequestsSent() - before, quint64(1));
}

void TestDesktopState::foregroundWindowTitle_data()
{
    // A leading "!" stores the rest of the name with the STRING type instead of UTF8_STRING.
    QTest::addColumn<QByteArray>("netWmName"); // UTF-8; null = not set
    QTest::addColumn<QByteArray>("wmName"); // null = not set
    QTest::addColumn<QByteArray>("wmNameType");
    QTest::addColumn<ActiveWindow>("active");
    QTest::addColumn<QString>("title");

    const QString unicode = QString::fromUtf8("Ünïcödé – 漢字 ✓ report.txt");
    QTest::newRow("UTF-8 name") << unicode.toUtf8() << QByteArray() << QByteArray("STRING")
                                << Created << unicode;
    QTest::newRow("UTF-8 name wins over WM_NAME")
        << QByteArray("Editor — notes") << QByteArray("Editor - notes") << QByteArray("STRING")
        << Created << QString::fromUtf8("Editor — notes");
    QTest::newRow("Latin-1 WM_NAME only")
        << QByteArray() << QString("Café crème").toLatin1() << QByteArray("STRING") << Created
        << QString("Café crème");
    QTest::newRow("UTF-8 WM_NAME only")
        << QByteArray() << QString("Zürich 東京").toUtf8() << QByteArray("UTF8_STRING") << Created
        << QString("Zürich 東京");
    // Stored as STRING "wrong type"; the expected title comes from WM_NAME instead.
    QTest::newRow("_NET_WM_NAME of a wrong type is ignored")
        << QByteArray("!wrong type") << QByteArray("Terminal") << QByteArray("STRING") << Created
        << QString("Terminal");
    // A non-null empty array sets _NET_WM_NAME with zero length; with WM_NAME unset the title is
    // an empty QString.
    QTest::newRow("empty name") << QByteArray("") << QByteArray() << QByteArray("STRING") << Created
                                << QString();
    QTest::newRow("window without a name")
        << QByteArray() << QByteArray() << QByteArray("STRING") << Created << QString();
    // The window exists and is named, but the root never points at it.
    QTest::newRow("no active window") << QByteArray("Hidden") << QByteArray()
                                      << QByteArray("STRING") << NoActiveWindow << QString();
    QTest::newRow("active window already gone")
        << QByteArray("Gone") << QByteArray() << QByteArray("STRING") << Destroyed << QString();
}

void TestDesktopState::foregroundWindowTitle()
{
    QFETCH(QByteArray, netWmName);
    QFETCH(QByteArray, wmName);
    QFETCH(QByteArray, wmNameType);
    QFETCH(ActiveWindow, active);
    QFETCH(QString, title);

    Window window
        = XCreateSimpleWindow(display(), DefaultRootWindow(display()), 10, 10, 200, 100, 0, 0, 0);
    m_windows << window;
    if (!netWmName.isNull()) {
        // A name prefixed "!" is stored with the legacy STRING type instead of UTF8_STRING.
        const bool wrongType = netWmName.startsWith('!');
        const QByteArray text = wrongType ? netWmName.mid(1) : netWmName;
        XChangeProperty(display(), window, atom("_NET_WM_NAME"),
            wrongType ? XA_STRING : atom("UTF8_STRING"), 8, PropModeReplace,
            reinterpret_cast<const unsigned char *>(text.constData()), text.size());
    }
    // wmNameType is looked up by name; "STRING" gives the predefined XA_STRING atom.
    if (!wmName.isNull())
        XChangeProperty(display(), window, XA_WM_NAME, atom(wmNameType.constData()), 8,
            PropModeReplace, reinterpret_cast<const unsigned char *>(wmName.constData()),
            wmName.size());
    XMapWindow(display(), window);
    // Destroyed before the root is pointed at it, so _NET_ACTIVE_WINDOW names an id that no longer
    // exists.
    if (active == Destroyed) {
        XDestroyWindow(display(), window);
        m_windows.removeAll(window);
    }
    if (active != NoActiveWindow)
        setActiveWindow(window);
    // Everything must reach the server before the new object's connection reads it.
    XSync(display(), False);

    LinuxDesktopState state;
    QCOMPARE(state.ForegroundWindowTitle(), title);
    // The answer follows the active window.
    if (active == Created) {
        // Writes window id 0 instead of deleting the property; the title must then be empty.
        setActiveWindow(None);
        QCOMPARE(state.ForegroundWindowTitle(), QString());
    }
}

void TestDesktopState::withoutDisplayEverythingIsUnknown()
{
    // DISPLAY is unset only while the object is built, then restored for the following tests.
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    LinuxDesktopState state;
    qputenv("DISPLAY", saved);
    // -1 is the object's value for an unknown idle time.
    QCOMPARE(state.IdleMs(), qint64(-1));
    QVERIFY(!state.IsScreenSaverRunning());
    QCOMPARE(state.ForegroundWindowTitle(), QString());
    state.WatchIdleLimit(1000);
    // Without a display, watching a limit does not turn on change signals.
    QVERIFY(!state.SignalsChanges()); // asked on a timer, and unknown
}

// Passes the screen arguments for the private X server this test runs against.
KW_TEST_MAIN_PRIVATE_X(TestDesktopState, "-screen", "0", "800x600x24")

#include "tst_desktopstate.moc"
