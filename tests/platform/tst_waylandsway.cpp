/*
 * Runs the Wayland back ends against a headless sway with two outputs, 640x480 at the origin and
 * 320x240 to its right, each window sent to an output by its title. initTestCase shows one
 * coloured window per output, and the later tests read those colours back. They compare
 * whole-desktop and per-screen grabs with grim, drive idle time with wtype key presses, drive
 * focus with sway commands, and read placement from swaymsg's tree. The windows stay in m_windows
 * until cleanupTestCase deletes them, and titleFollowsFocus renames the first one, so tests after
 * it cannot find that window by its old title.
 */
#include "headlesssway.h"

#include "desktopcapture.h"
#include "desktopstate.h"
#include "wayland/wldesktopcapture.h"
#include "wayland/wldesktopstate.h"

#include "childprocess.h"
#include "painttools.h"
#include "popupwindow.h"
#include "screensnapwidget.h"
#include "snapcontroller.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

namespace {

// Two outputs of different sizes side by side: the desktop is not a rectangle of one screen.
const char Outputs[] = "output HEADLESS-1 resolution 640x480 position 0 0\n"
                       "output HEADLESS-2 resolution 320x240 position 640 0\n"
                       "workspace 1 output HEADLESS-1\n"
                       "workspace 2 output HEADLESS-2\n"
                       "assign [title=\"^Left\"] workspace 1\n"
                       "assign [title=\"^Right\"] workspace 2\n";

// Distinct window colours, so a grab can be matched pixel for pixel against them.
const QColor Left(200, 30, 40);
const QColor Right(20, 60, 220);

} // namespace

// The Wayland back ends against a real compositor: a headless sway with windows of the test's own.
class TestWaylandSway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void choosesWaylandBackEnds();
    void desktopHasTheWindowsAsGrimSeesThem();
    void grabsOneScreen_data();
    void grabsOneScreen();
    void idleTimeGrowsAndResetsOnInput();
    void idleLimitCrossingsAreSignalled();
    void titleFollowsFocus();
    void popupFloatsAtItsSize();
    void snapSurfaceCoversItsOutput_data();
    void snapSurfaceCoversItsOutput();
    void swayGoesWithItsParent();

private:
    QWidget *ShowWindow(const QString &title, const QColor &colour);

    QList<QWidget *> m_windows;
};

// Shows an unparented widget filled with colour through its palette and keeps it in m_windows for
// deletion; the title is what the assign rules in Outputs match.
QWidget *TestWaylandSway::ShowWindow(const QString &title, const QColor &colour)
{
    auto *window = new QWidget;
    window->setWindowTitle(title);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->show();
    m_windows << window;
    return window;
}

void TestWaylandSway::initTestCase()
{
    KW_REQUIRE_SWAY();
    // Sway tiles each window over the whole of its output (assigned by title).
    QVERIFY(QTest::qWaitForWindowExposed(ShowWindow("Left window", Left)));
    QVERIFY(QTest::qWaitForWindowExposed(ShowWindow("Right window", Right)));
}

void TestWaylandSway::cleanupTestCase()
{
    qDeleteAll(m_windows);
}

void TestWaylandSway::choosesWaylandBackEnds()
{
    KW_REQUIRE_SWAY();
    const std::unique_ptr<DesktopState> state = DesktopState::Create();
    QVERIFY(dynamic_cast<WlDesktopState *>(state.get()));
    // Only reached once the dynamic_cast check passed, since a failed QVERIFY returns first.
    QVERIFY(static_cast<WlDesktopState *>(state.get())->HasIdleTime());
    QVERIFY(static_cast<WlDesktopState *>(state.get())->HasWindowTitles());
    // The factory's capture is a temporary, destroyed at the end of the statement; only its type
    // is checked.
    QVERIFY(dynamic_cast<WlDesktopCapture *>(DesktopCapture::Create().get()));
}

void TestWaylandSway::desktopHasTheWindowsAsGrimSeesThem()
{
    KW_REQUIRE_SWAY();
    WlDesktopCapture capture;
    QImage desktop;
    // The compositor shows the windows a frame or two after they are exposed.
    QTRY_VERIFY_WITH_TIMEOUT((desktop = capture.GrabDesktop(),
                                 !desktop.isNull() && QColor(desktop.pixel(320, 240)) == Left
                                     && QColor(desktop.pixel(800, 120)) == Right),
        10000);
    // The width is 640 plus 320 side by side and the height is that of the taller output, so the
    // area below the small output, from (640,240), is uncovered.
    QCOMPARE(desktop.size(), QSize(960, 480));
    QCOMPARE(QColor(desktop.pixel(800, 400)), QColor(Qt::black)); // under the small output

    QTemporaryDir dir;
    const QString shot = dir.filePath("grim.png");
    QCOMPARE(kwtest::HeadlessSway::current()->run("grim", { shot }), 0);
    const QImage grim = QImage(shot).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(grim.size(), desktop.size());
    // Where grim has a picture (it leaves the uncovered corner transparent), ours is the same.
    for (const QPoint &point : { QPoint(0, 0), QPoint(320, 240), QPoint(639, 479), QPoint(640, 0),
             QPoint(959, 239), QPoint(800, 120) })
        QCOMPARE(QColor(desktop.pixel(point)), QColor(grim.pixel(point)));
    // Rows 0 to 239 are covered by both outputs across the full width, so they must match exactly;
    // the lower right is left out because grim leaves it transparent.
    QCOMPARE(desktop.copy(0, 0, 960, 240), grim.copy(0, 0, 960, 240));
}

void TestWaylandSway::grabsOneScreen_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");

    // Indexes follow output order; past the end and negative both give an empty image.
    QTest::newRow("first") << 0 << QSize(640, 480) << Left;
    QTest::newRow("second") << 1 << QSize(320, 240) << Right;
    QTest::newRow("no such screen") << 2 << QSize() << QColor();
    QTest::newRow("negative") << -1 << QSize() << QColor();
}

void TestWaylandSway::grabsOneScreen()
{
    KW_REQUIRE_SWAY();
    QFETCH(int, index);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    WlDesktopCapture capture;
    QCOMPARE(capture.CountScreens(), 2);
    const QImage screen = capture.GrabScreen(index);
    // An invalid size in the row stands for an empty grab, compared as 0x0.
    QCOMPARE(screen.size(), size.isValid() ? size : QSize(0, 0));
    if (colour.isValid())
        QCOMPARE(QColor(screen.pixel(size.width() / 2, size.height() / 2)), colour);
}

void TestWaylandSway::idleTimeGrowsAndResetsOnInput()
{
    KW_REQUIRE_SWAY();
    WlDesktopState state(QDBusConnection(QString()), QDBusConnection(QString()), 200);
    QVERIFY(state.HasIdleTime());
    // Waits for at least 400 ms of idle time, so the growth check starts from a reading that is
    // already counting.
    QTRY_VERIFY_WITH_TIMEOUT(state.IdleMs() >= 400, 5000);
    const qint64 before = state.IdleMs();
    QTest::qWait(300);
    // After a 300 ms wait, idle time must have grown by at least that much; the failure message
    // reads IdleMs again.
    QVERIFY2(state.IdleMs() >= before + 300, qPrintable(QString::number(state.IdleMs())));

    // wtype sends a Shift press through the compositor, which counts as input.
    QCOMPARE(kwtest::HeadlessSway::current()->run("wtype", { "-k", "Shift_L" }), 0);
    // Falling below a reading of at least 400 ms shows that the key press reset idle time.
    QTRY_VERIFY_WITH_TIMEOUT(state.IdleMs() < before, 5000);
}

// The compositor tells when idle time reaches the watched limit and when input comes back.
void TestWaylandSway::idleLimitCrossingsAreSignalled()
{
    KW_REQUIRE_SWAY();
    constexpr qint64 Limit = 600;
    WlDesktopState state(QDBusConnection(QString()), QDBusConnection(QString()), 200);
    // Until a limit is watched, the state does not signal changes and callers poll it.
    QVERIFY(!state.SignalsChanges());
    // Input just before watching makes the count start near zero, so the crossing comes about 600
    // ms later, well inside the five-second wait.
    QCOMPARE(kwtest::HeadlessSway::current()->run("wtype", { "-k", "Shift_L" }), 0);
    state.WatchIdleLimit(Limit);
    QVERIFY(state.SignalsChanges());
    QSignalSpy changed(state.Notifier(), &DesktopStateNotifier::Changed);
    QVERIFY(changed.wait(5000));
    // The first Changed is the crossing, so idle time has reached the limit.
    QVERIFY2(state.IdleMs() >= Limit, qPrintable(QString::number(state.IdleMs())));

    QCOMPARE(kwtest::HeadlessSway::current()->run("wtype", { "-k", "Shift_L" }), 0);
    // Input after the crossing must produce a second Changed.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 2, 5000);
    QVERIFY(state.IdleMs() < 999);
}

void TestWaylandSway::titleFollowsFocus()
{
    KW_REQUIRE_SWAY();
    WlDesktopState state;
    QVERIFY(state.HasWindowTitles());
    // Focus goes left, right, then left again, so a title that merely stayed put cannot pass every
    // step.
    for (const char *title : { "Left window", "Right window", "Left window" }) {
        QVERIFY(kwtest::HeadlessSway::current()->command(
            QStringLiteral("[title=\"%1\"] focus").arg(title)));
        QTRY_COMPARE(state.ForegroundWindowTitle(), QString(title));
    }
    // A title change of the focused window is followed too.
    m_windows.first()->setWindowTitle("Left window, renamed");
    QTRY_COMPARE(state.ForegroundWindowTitle(), QString("Left window, renamed"));
}

// The floating window called `title` in sway's tree; an empty object when there is none.
static QJsonObject FloatingWindow(const QJsonObject &node, const QString &title)
{
    // Direct floating children are checked first, then each child of both lists is searched
    // recursively; the first match in that order is returned.
    for (const QJsonValue &child : node.value("floating_nodes").toArray()) {
        if (child.toObject().value("name").toString() == title)
            return child.toObject();
    }
    for (const char *list : { "nodes", "floating_nodes" }) {
        for (const QJsonValue &child : node.value(list).toArray()) {
            const QJsonObject found = FloatingWindow(child.toObject(), title);
            if (!found.isEmpty())
                return found;
        }
    }
    return QJsonObject();
}

void TestWaylandSway::popupFloatsAtItsSize()
{
    // Without desktop positions the compositor places the popup: a window of its own at its own
    // size, never a tile, nor a sub-window of the window that had the input of the tests above.
    KW_REQUIRE_SWAY();
    popupWindow popup;
    popup.setWindowTitle("Popup check");
    popup.ShowMessage("ann", "Alpha", "The desktop could not be captured", 60000, 10, false);
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QJsonObject window;
    // The lambda reruns swaymsg on each try until a floating node named Popup check appears.
    QTRY_VERIFY_WITH_TIMEOUT(
        (
            window =
                [] {
                    QByteArray tree;
                    kwtest::HeadlessSway::current()->run("swaymsg", { "-t", "get_tree" }, &tree);
                    return FloatingWindow(QJsonDocument::fromJson(tree).object(), "Popup check");
                }(),
            !window.isEmpty()),
        10000);
    const QJsonObject rect = window.value("rect").toObject();
    // The exact floating size in sway's tree shows that the popup kept its own size rather than a
    // tile's.
    QCOMPARE(rect.value("width").toInt(), 247);
    QCOMPARE(rect.value("height").toInt(), 143);

    // Saves a screenshot under KW_BUILD_DIR after a short wait for drawing; only grim's exit
    // status is checked.
    const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
    QDir().mkpath(folder);
    QTest::qWait(300);
    QCOMPARE(kwtest::HeadlessSway::current()->run("grim", { folder + "/wayland-popup.png" }), 0);
}

// The window called `title` anywhere in sway's tree, and the output it is on; an empty object when
// there is none.
static QJsonObject WindowOnOutput(const QJsonObject &node, const QString &title, QString *output)
{
    // Each output on the way down records its name, so on a match *output names the output above
    // the window; on a miss it keeps the last output seen.
    if (node.value("type").toString() == "output")
        *output = node.value("name").toString();
    // Only nodes with a pid count, so a workspace or container with the same name never matches.
    if (node.value("name").toString() == title && node.contains("pid"))
        return node;
    for (const char *list : { "nodes", "floating_nodes" }) {
        for (const QJsonValue &child : node.value(list).toArray()) {
            const QJsonObject found = WindowOnOutput(child.toObject(), title, output);
            if (!found.isEmpty())
                return found;
        }
    }
    return QJsonObject();
}

void TestWaylandSway::snapSurfaceCoversItsOutput_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QRect>("area");
    QTest::newRow("display 1") << 1 << "HEADLESS-1" << QRect(0, 0, 640, 480);
    QTest::newRow("display 2") << 2 << "HEADLESS-2" << QRect(640, 0, 320, 240);
}

void TestWaylandSway::snapSurfaceCoversItsOutput()
{
    // Windows cannot be placed here: the snap surface goes full screen on its display's output,
    // its toolbox in sight.
    KW_REQUIRE_SWAY();
    QFETCH(int, display);
    QFETCH(QString, output);
    QFETCH(QRect, area);
    WlDesktopCapture capture;
    SnapController snap(&capture);
    // The rows map display 1 to HEADLESS-1 and display 2 to HEADLESS-2.
    snap.SnapDisplay(display);
    // QPointer becomes null if the surface is deleted elsewhere, which keeps the final delete
    // harmless.
    QPointer<ScreenSnapWidget> surface = snap.Surface();
    QVERIFY(surface);
    QVERIFY(QTest::qWaitForWindowExposed(surface));
    QCOMPARE(surface->windowHandle()->screen()->name(), output);
    QJsonObject window;
    QString on;
    // Polls until the Screen snap node reports fullscreen_mode 1; on then names the output it sits
    // on.
    QTRY_VERIFY_WITH_TIMEOUT(
        (
            window =
                [&on] {
                    QByteArray tree;
                    kwtest::HeadlessSway::current()->run("swaymsg", { "-t", "get_tree" }, &tree);
                    return WindowOnOutput(
                        QJsonDocument::fromJson(tree).object(), "Screen snap", &on);
                }(),
            window.value("fullscreen_mode").toInt() == 1),
        10000);
    QCOMPARE(on, output);
    const QJsonObject rect = window.value("rect").toObject();
    // The rect is in desktop coordinates, so the second output's surface starts at x 640.
    QCOMPARE(QRect(rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                 rect.value("height").toInt()),
        area);
    // Qt's own widget size may lag the compositor's, hence the retry.
    QTRY_COMPARE(surface->size(), area.size());
    // The toolbox is not hidden behind the full-screen surface.
    QString toolboxOn;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QByteArray tree;
            kwtest::HeadlessSway::current()->run("swaymsg", { "-t", "get_tree" }, &tree);
            return WindowOnOutput(QJsonDocument::fromJson(tree).object(),
                surface->Toolbox()->windowTitle(), &toolboxOn)
                .value("visible")
                .toBool();
        }(),
        10000);

    const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
    QDir().mkpath(folder);
    QTest::qWait(300);
    // -o limits grim to this row's output, giving one screenshot per row.
    QCOMPARE(kwtest::HeadlessSway::current()->run(
                 "grim", { "-o", output, folder + "/wayland-snap-" + output + ".png" }),
        0);
    // Removes the full-screen surface before the next row, so two snap surfaces never coexist.
    delete surface;
}

void TestWaylandSway::swayGoesWithItsParent()
{
    // A test killed outright leaves no compositor behind.
    KW_REQUIRE_SWAY();
    QTemporaryDir tmp; // the helper's leftovers; sway's user must reach its folders
    // The owner gets full access, and group and others can read and enter, so a different user can
    // reach the folder.
    QFile::setPermissions(tmp.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
            | QFile::ReadGroup | QFile::ExeGroup);
    QProcess parent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    parent.setProcessEnvironment(env);
    // The helper's first output line is read as sway's pid.
    parent.start(kwtest::BuiltProgram("tests/platform/swayparent"), QStringList());
    QVERIFY(parent.waitForStarted());
    // Waits for a line or for the helper to stop; if it stopped, the pid parses as 0 and the check
    // below shows its stderr.
    QTRY_VERIFY_WITH_TIMEOUT(parent.canReadLine() || parent.state() != QProcess::Running, 20000);
    const pid_t sway = parent.readLine().trimmed().toInt();
    QVERIFY2(sway > 0, parent.readAllStandardError().constData());
    const auto alive = [sway] {
        // A zombie waiting for its new parent counts as gone.
        QFile stat(QString("/proc/%1/stat").arg(sway));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        // The state letter sits two characters after the last ')' because the command name in
        // parentheses may contain spaces or parentheses; Z marks a zombie.
        return !line.mid(line.lastIndexOf(')') + 2, 1).startsWith('Z');
    };
    QVERIFY(alive());
    // A kill gives the helper no chance to clean up, so sway must end without any action from its
    // parent.
    parent.kill();
    QVERIFY(parent.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!alive(), 10000);
}

KW_TEST_MAIN_HEADLESS_SWAY(TestWaylandSway, 2, Outputs)
#include "tst_waylandsway.moc"
