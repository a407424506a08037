#include "headlesssway.h"

#include "desktopcapture.h"
#include "desktopstate.h"
#include "wayland/wldesktopcapture.h"
#include "wayland/wldesktopstate.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QWidget>

namespace {

// Two outputs of different sizes side by side: the desktop is not a rectangle of one screen.
const char Outputs[] = "output HEADLESS-1 resolution 640x480 position 0 0\n"
                       "output HEADLESS-2 resolution 320x240 position 640 0\n"
                       "workspace 1 output HEADLESS-1\n"
                       "workspace 2 output HEADLESS-2\n"
                       "assign [title=\"^Left\"] workspace 1\n"
                       "assign [title=\"^Right\"] workspace 2\n";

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

private:
    QWidget *ShowWindow(const QString &title, const QColor &colour);

    QList<QWidget *> m_windows;
};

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
    QVERIFY(static_cast<WlDesktopState *>(state.get())->HasIdleTime());
    QVERIFY(static_cast<WlDesktopState *>(state.get())->HasWindowTitles());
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
    QCOMPARE(desktop.copy(0, 0, 960, 240), grim.copy(0, 0, 960, 240));
}

void TestWaylandSway::grabsOneScreen_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");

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
    QCOMPARE(screen.size(), size.isValid() ? size : QSize(0, 0));
    if (colour.isValid())
        QCOMPARE(QColor(screen.pixel(size.width() / 2, size.height() / 2)), colour);
}

void TestWaylandSway::idleTimeGrowsAndResetsOnInput()
{
    KW_REQUIRE_SWAY();
    WlDesktopState state(QDBusConnection(QString()), QDBusConnection(QString()), 200);
    QVERIFY(state.HasIdleTime());
    QTRY_VERIFY_WITH_TIMEOUT(state.IdleMs() >= 400, 5000);
    const qint64 before = state.IdleMs();
    QTest::qWait(300);
    QVERIFY2(state.IdleMs() >= before + 300, qPrintable(QString::number(state.IdleMs())));

    QCOMPARE(kwtest::HeadlessSway::current()->run("wtype", { "-k", "Shift_L" }), 0);
    QTRY_VERIFY_WITH_TIMEOUT(state.IdleMs() < before, 5000);
}

// The compositor tells when idle time reaches the watched limit and when input comes back.
void TestWaylandSway::idleLimitCrossingsAreSignalled()
{
    KW_REQUIRE_SWAY();
    constexpr qint64 Limit = 600;
    WlDesktopState state(QDBusConnection(QString()), QDBusConnection(QString()), 200);
    QVERIFY(!state.SignalsChanges());
    QCOMPARE(kwtest::HeadlessSway::current()->run("wtype", { "-k", "Shift_L" }), 0);
    state.WatchIdleLimit(Limit);
    QVERIFY(state.SignalsChanges());
    QSignalSpy changed(state.Notifier(), &DesktopStateNotifier::Changed);
    QVERIFY(changed.wait(5000));
    QVERIFY2(state.IdleMs() >= Limit, qPrintable(QString::number(state.IdleMs())));

    QCOMPARE(kwtest::HeadlessSway::current()->run("wtype", { "-k", "Shift_L" }), 0);
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 2, 5000);
    QVERIFY(state.IdleMs() < 999);
}

void TestWaylandSway::titleFollowsFocus()
{
    KW_REQUIRE_SWAY();
    WlDesktopState state;
    QVERIFY(state.HasWindowTitles());
    for (const char *title : { "Left window", "Right window", "Left window" }) {
        QVERIFY(kwtest::HeadlessSway::current()->command(
            QStringLiteral("[title=\"%1\"] focus").arg(title)));
        QTRY_COMPARE(state.ForegroundWindowTitle(), QString(title));
    }
    // A title change of the focused window is followed too.
    m_windows.first()->setWindowTitle("Left window, renamed");
    QTRY_COMPARE(state.ForegroundWindowTitle(), QString("Left window, renamed"));
}

KW_TEST_MAIN_HEADLESS_SWAY(TestWaylandSway, 2, Outputs)
#include "tst_waylandsway.moc"
