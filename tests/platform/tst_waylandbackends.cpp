/*
 * Exercises the Wayland back ends without a running compositor. It covers session detection from
 * an environment built for each row, composition of output images into one desktop image, and
 * mapping of shared-memory pixel formats to QImage formats. It also checks the fallbacks chosen
 * when WAYLAND_DISPLAY names a socket that is not there. The first three are table-driven calls
 * with no shared state. The last changes the process environment and restores it only on reaching
 * its final lines.
 */
#include "testmain.h"

#include "dbus/portalglobalhotkeys.h"
#include "desktopcapture.h"
#include "desktopstate.h"
#include "evdev/evdevinputactivity.h"
#include "globalhotkeys.h"
#include "inputactivity.h"
#include "none/nonedesktopcapture.h"
#include "sessiontype.h"
#include "wayland/wldesktopcapture.h"
#include "wayland/wldesktopstate.h"
#include "wayland/wloutputgrab.h"

#include <QDBusConnection>
#include <QPainter>

#include <wayland-client-protocol.h>

Q_DECLARE_METATYPE(WlDesktopCapture::Placed)

// The Wayland back ends' choice and arithmetic, and how they behave without a compositor.
class TestWaylandBackends : public QObject
{
    Q_OBJECT

private slots:
    void detectsSession_data();
    void detectsSession();
    void composesOutputs_data();
    void composesOutputs();
    void readsPixelFormats_data();
    void readsPixelFormats();
    void withoutCompositorEverythingIsUnknown();
};

void TestWaylandBackends::detectsSession_data()
{
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<bool>("wayland");

    // The rows show that a named Wayland display wins over XDG_SESSION_TYPE=x11, that the session
    // type alone is enough and matches regardless of case, and that tty or nothing set is not
    // Wayland.
    QTest::newRow("x11") << ""
                         << "x11" << false;
    QTest::newRow("nothing set") << ""
                                 << "" << false;
    QTest::newRow("display named") << "wayland-0"
                                   << "" << true;
    QTest::newRow("display named under x11 session") << "wayland-1"
                                                     << "x11" << true;
    QTest::newRow("session only") << ""
                                  << "wayland" << true;
    QTest::newRow("session any case") << ""
                                      << "Wayland" << true;
    QTest::newRow("tty") << ""
                         << "tty" << false;
}

void TestWaylandBackends::detectsSession()
{
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(bool, wayland);
    // An empty environment rather than the process one, so the host's own variables cannot leak
    // into the result.
    QProcessEnvironment env;
    if (!waylandDisplay.isEmpty())
        env.insert("WAYLAND_DISPLAY", waylandDisplay);
    if (!sessionType.isEmpty())
        env.insert("XDG_SESSION_TYPE", sessionType);
    // DISPLAY is set in every row, yet rows with a Wayland variable still come out Wayland.
    env.insert("DISPLAY", ":0");
    QCOMPARE(DetectSessionType(env) == SessionType::Wayland, wayland);
}

namespace {

QImage Filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

void TestWaylandBackends::composesOutputs_data()
{
    using Placed = WlDesktopCapture::Placed;
    QTest::addColumn<QVector<Placed>>("outputs");
    QTest::addColumn<QSize>("size");
    // Points of the result and the colour each must have.
    QTest::addColumn<QVector<QPoint>>("points");
    QTest::addColumn<QVector<QColor>>("colours");

    // Traced for the second row: outputs 40x30 at x 0 and 20x10 at x 40 give a 60x30 bounding box,
    // and (50,20) lies below the short output, covered by neither, so it stays black.
    QTest::newRow("one output") << QVector<Placed> { { QRect(0, 0, 40, 30),
        Filled({ 40, 30 }, Qt::red) } }
                                << QSize(40, 30) << QVector<QPoint> { { 0, 0 }, { 39, 29 } }
                                << QVector<QColor> { Qt::red, Qt::red };
    QTest::newRow("side by side, uneven heights")
        << QVector<Placed> { { QRect(0, 0, 40, 30), Filled({ 40, 30 }, Qt::red) },
               { QRect(40, 0, 20, 10), Filled({ 20, 10 }, Qt::blue) } }
        << QSize(60, 30) << QVector<QPoint> { { 39, 29 }, { 40, 0 }, { 59, 9 }, { 50, 20 } }
        << QVector<QColor> { Qt::red, Qt::blue, Qt::blue, Qt::black };
    // The bounding box runs from (-20,-10) to (20,10), 40x20, shifted so (-20,-10) lands on pixel
    // (0,0); (20,10) is where the origin output begins, and (0,19) under the first output is
    // uncovered.
    QTest::newRow("negative positions")
        << QVector<Placed> { { QRect(-20, -10, 20, 10), Filled({ 20, 10 }, Qt::green) },
               { QRect(0, 0, 20, 10), Filled({ 20, 10 }, Qt::red) } }
        << QSize(40, 20) << QVector<QPoint> { { 0, 0 }, { 20, 10 }, { 0, 19 } }
        << QVector<QColor> { Qt::green, Qt::red, Qt::black };
    // A scale 2 output gives twice the pixels of its logical size: the whole is at its density.
    QTest::newRow("mixed scales") << QVector<Placed> { { QRect(0, 0, 20, 10),
                                                           Filled({ 20, 10 }, Qt::red) },
        { QRect(20, 0, 20, 10), Filled({ 40, 20 }, Qt::blue) } }
                                  << QSize(80, 20)
                                  << QVector<QPoint> { { 0, 0 }, { 39, 19 }, { 40, 0 }, { 79, 19 } }
                                  << QVector<QColor> { Qt::red, Qt::red, Qt::blue, Qt::blue };
    QTest::newRow("nothing") << QVector<Placed> {} << QSize() << QVector<QPoint> {}
                             << QVector<QColor> {};
    // A zero-size output with a null image adds nothing to the bounding box, so the result is the
    // 10x10 output alone, moved from (5,5) to (0,0).
    QTest::newRow("empty output ignored")
        << QVector<Placed> { { QRect(0, 0, 0, 0), QImage() },
               { QRect(5, 5, 10, 10), Filled({ 10, 10 }, Qt::red) } }
        << QSize(10, 10) << QVector<QPoint> { { 0, 0 } } << QVector<QColor> { Qt::red };
}

void TestWaylandBackends::composesOutputs()
{
    QFETCH(QVector<WlDesktopCapture::Placed>, outputs);
    QFETCH(QSize, size);
    QFETCH(QVector<QPoint>, points);
    QFETCH(QVector<QColor>, colours);
    const QImage desktop = WlDesktopCapture::Compose(outputs);
    // An invalid expected size stands for a null result, so the nothing row checks for null and
    // skips the size comparison.
    QCOMPARE(desktop.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(desktop.size(), size);
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(QColor(desktop.pixel(points.at(i))), colours.at(i));
}

void TestWaylandBackends::readsPixelFormats_data()
{
    QTest::addColumn<quint32>("shmFormat");
    QTest::addColumn<QByteArray>("bytes"); // one pixel as the compositor lays it out
    QTest::addColumn<bool>("readable");

    // Red 0x11, green 0x22, blue 0x33 in each layout (little-endian words).
    QTest::newRow("xrgb") << quint32(WL_SHM_FORMAT_XRGB8888) << QByteArray("\x33\x22\x11\x00", 4)
                          << true;
    QTest::newRow("argb") << quint32(WL_SHM_FORMAT_ARGB8888) << QByteArray("\x33\x22\x11\xff", 4)
                          << true;
    QTest::newRow("xbgr") << quint32(WL_SHM_FORMAT_XBGR8888) << QByteArray("\x11\x22\x33\x00", 4)
                          << true;
    QTest::newRow("abgr") << quint32(WL_SHM_FORMAT_ABGR8888) << QByteArray("\x11\x22\x33\xff", 4)
                          << true;
    // RGB565 has no mapping, so Format_Invalid comes back and the row returns before any pixel is
    // read.
    QTest::newRow("rgb565") << quint32(WL_SHM_FORMAT_RGB565) << QByteArray() << false;
}

void TestWaylandBackends::readsPixelFormats()
{
    QFETCH(quint32, shmFormat);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    const QImage::Format format = WlOutputGrab::ImageFormat(shmFormat);
    QCOMPARE(format != QImage::Format_Invalid, readable);
    if (!readable)
        return;
    // Wraps the four bytes as a 1x1 image with 4 bytes per line in the chosen format; bytes must
    // outlive pixel, which holds within this scope.
    const QImage pixel(reinterpret_cast<const uchar *>(bytes.constData()), 1, 1, 4, format);
    QCOMPARE(QColor(pixel.pixel(0, 0)).rgb(), qRgb(0x11, 0x22, 0x33));
}

void TestWaylandBackends::withoutCompositorEverythingIsUnknown()
{
    // WAYLAND_DISPLAY is saved, then pointed into an empty temporary folder, so no compositor can
    // be reached.
    const QByteArray saved = qgetenv("WAYLAND_DISPLAY");
    const QTemporaryDir dir;
    qputenv("WAYLAND_DISPLAY", QFile::encodeName(dir.filePath("no-such-socket")));

    // Unnamed D-Bus connections, which are not connected, so only the Wayland side is exercised.
    WlDesktopState state(QDBusConnection(QString()), QDBusConnection(QString()), 100);
    // -1 marks idle time as unknown, distinct from a real reading.
    QCOMPARE(state.IdleMs(), qint64(-1));
    QCOMPARE(state.ForegroundWindowTitle(), QString());
    QVERIFY(!state.IsLocked());
    QVERIFY(!state.HasIdleTime());
    state.WatchIdleLimit(1000);
    QVERIFY(!state.SignalsChanges()); // asked on the timer

    // Chosen for the session, each interface says what it cannot do instead of guessing.
    QVERIFY(dynamic_cast<WlDesktopState *>(DesktopState::Create().get()));
    // With no compositor the factory picks NoneDesktopCapture, whose grab warns and returns a null
    // image.
    const std::unique_ptr<DesktopCapture> capture = DesktopCapture::Create();
    QVERIFY(dynamic_cast<NoneDesktopCapture *>(capture.get()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no way to capture"));
    QVERIFY(capture->GrabDesktop().isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot capture the desktop"));
    // ignoreMessage both silences the warning and fails the test if it never appears.
    QVERIFY(WlDesktopCapture().GrabDesktop().isNull());
    // Counts come from the input devices, where the user may read them.
    QVERIFY(dynamic_cast<EvdevInputActivity *>(InputActivity::Create().get()));
    // Without the shortcuts portal no program grabs keys.
    if (!PortalGlobalHotKeys::IsAvailable())
        QVERIFY(!GlobalHotKeys::Instance()->GrabsKeys());

    // Restores the saved value; an empty saved value is treated as unset. A failed check above
    // returns early and skips this.
    qputenv("WAYLAND_DISPLAY", saved);
    if (saved.isEmpty())
        qunsetenv("WAYLAND_DISPLAY");
}

KW_TEST_MAIN(TestWaylandBackends)
#include "tst_waylandbackends.moc"
