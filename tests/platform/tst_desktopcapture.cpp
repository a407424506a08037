/*
 * Tests the Linux desktop grabber against a private X server that has one 1920x1080 screen at
 * depth 24. initTestCase opens its own Xlib connection and maps windows of known colours and one
 * gradient picture. Each test then grabs the desktop in one of four ways: whole, one screen, as a
 * banded PNG, or band by band through a callback. It checks the result's size and the colour of
 * sample pixels that fall inside or outside those windows. The windows stay up across all tests
 * and are destroyed in cleanupTestCase before the connection closes.
 */
#include "linux/linuxdesktopcapture.h"
#include "privatexvfb.h"

#include <QScreen>
#include <QThread>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Grabbing the desktop of a private X server. Also run with QT_SCALE_FACTOR=2: the pictures are
// at the screen's full resolution whatever the scaling.
class TestDesktopCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void desktopIsGrabbedAtFullResolution_data();
    void desktopIsGrabbedAtFullResolution();
    void desktopIsGrabbedOffTheGuiThread();
    void withoutDisplayNothingIsGrabbed();
    void screensAreGrabbedOneByOne_data();
    void screensAreGrabbedOneByOne();
    void bandedPngHasTheDesktopsPixels_data();
    void bandedPngHasTheDesktopsPixels();
    void sinkStopsTheGrab();

private:
    // A window of one colour at a position in device pixels (the server paints its
    // background; no window manager needed).
    void addWindow(const QRect &area, unsigned long rgb);
    // A window showing a picture whose every row and column differs.
    void addPattern(const QRect &area);
    // Sets override_redirect on top of the caller's attributes, creates the window on the root,
    // maps it, and waits for the server before recording it.
    void mapWindow(const QRect &area, unsigned long mask, XSetWindowAttributes &attributes);
    void checkDesktop(const QImage &desktop);

    // Kept open for the whole run, because X destroys a client's windows when that client's
    // connection closes.
    Display *m_display = nullptr;
    QList<Window> m_windows;
};

void TestDesktopCapture::initTestCase()
{
    KW_REQUIRE_DISPLAY();
    m_display = XOpenDisplay(nullptr);
    QVERIFY(m_display);
    // checkDesktop samples (110,110) inside this red square, spanning 100..150.
    addWindow(QRect(100, 100, 50, 50), 0xff0000);
    // Blue square spanning 1800..1850 by 1000..1050, which covers the sample at (1840,1040).
    addWindow(QRect(1800, 1000, 50, 50), 0x0000ff);
    // Tall strip spanning x 700..740 and y 20..1020. The PNG preview samples it at (120,80): at
    // 1/6 scale that is desktop (720,480).
    addWindow(QRect(700, 20, 40, 1000), 0x336699);
    // Spans x 300..556 and y 200..900, so it leaves (1000,500) on the black root background.
    addPattern(QRect(300, 200, 256, 700));
}

void TestDesktopCapture::cleanupTestCase()
{
    // initTestCase can skip or fail before the display opens, leaving nothing to free.
    if (!m_display)
        return;
    for (Window window : qAsConst(m_windows))
        XDestroyWindow(m_display, window);
    XCloseDisplay(m_display);
}

void TestDesktopCapture::addWindow(const QRect &area, unsigned long rgb)
{
    XSetWindowAttributes attributes;
    // With the 24-bit screen the pixel value is the RGB itself, so 0xff0000 reads back as Qt::red.
    attributes.background_pixel = rgb;
    mapWindow(area, CWBackPixel, attributes);
}

void TestDesktopCapture::mapWindow(
    const QRect &area, unsigned long mask, XSetWindowAttributes &attributes)
{
    // Without a window manager this places the window exactly at `area` and keeps it there.
    attributes.override_redirect = True;
    Window window = XCreateWindow(m_display, DefaultRootWindow(m_display), area.x(), area.y(),
        unsigned(area.width()), unsigned(area.height()), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | mask, &attributes);
    XMapRaised(m_display, window);
    // Ensures the window is created and mapped on the server before any test grabs the screen.
    XSync(m_display, False);
    m_windows << window;
}

void TestDesktopCapture::addPattern(const QRect &area)
{
    QImage picture(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    }
    const int screen = DefaultScreen(m_display);
    const Pixmap pixmap = XCreatePixmap(m_display, DefaultRootWindow(m_display),
        unsigned(area.width()), unsigned(area.height()), unsigned(DefaultDepth(m_display, screen)));
    // Wraps the QImage's own buffer without copying, at 32 bits per pixel and with Qt's row
    // stride.
    XImage *image = XCreateImage(m_display, DefaultVisual(m_display, screen),
        unsigned(DefaultDepth(m_display, screen)), ZPixmap, 0,
        reinterpret_cast<char *>(picture.bits()), unsigned(area.width()), unsigned(area.height()),
        32, picture.bytesPerLine());
    const GC gc = XCreateGC(m_display, pixmap, 0, nullptr);
    XPutImage(
        m_display, pixmap, gc, image, 0, 0, 0, 0, unsigned(area.width()), unsigned(area.height()));
    XFreeGC(m_display, gc);
    // The buffer belongs to `picture`. Clearing the pointer stops XDestroyImage from freeing it
    // along with the XImage.
    image->data = nullptr;
    XDestroyImage(image);
    XSetWindowAttributes attributes;
    attributes.background_pixmap = pixmap;
    mapWindow(area, CWBackPixmap, attributes);
    // The server keeps the background it was given, so the pixmap can be freed once it is set.
    XFreePixmap(m_display, pixmap);
}

void TestDesktopCapture::desktopIsGrabbedAtFullResolution_data()
{
    QTest::addColumn<bool>("sharedMemory");
    // Both rows run the same check, once with MIT-SHM transfer and once with plain protocol
    // transfer.
    QTest::newRow("shared memory") << true;
    QTest::newRow("through the connection") << false;
}

void TestDesktopCapture::desktopIsGrabbedAtFullResolution()
{
    QFETCH(bool, sharedMemory);
    LinuxDesktopCapture capture;
    capture.SetSharedMemoryEnabled(sharedMemory);
    checkDesktop(capture.GrabDesktop());
}

void TestDesktopCapture::desktopIsGrabbedOffTheGuiThread()
{
    LinuxDesktopCapture capture;
    QImage desktop;
    QThread *worker = QThread::create([&] { desktop = capture.GrabDesktop(); });
    worker->start();
    // Allows up to 30 seconds for the grab on the worker thread before the test fails.
    QVERIFY(worker->wait(30000));
    delete worker;
    checkDesktop(desktop);
}

void TestDesktopCapture::withoutDisplayNothingIsGrabbed()
{
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    LinuxDesktopCapture capture;
    const QImage desktop = capture.GrabDesktop();
    // DISPLAY is restored before QVERIFY, so a failing check does not leave later tests without a
    // display.
    qputenv("DISPLAY", saved);
    QVERIFY(desktop.isNull());
}

void TestDesktopCapture::checkDesktop(const QImage &desktop)
{
    // Full device-pixel size of the server's screen.
    QCOMPARE(desktop.size(), QSize(1920, 1080));
    QCOMPARE(desktop.pixelColor(110, 110), QColor(Qt::red));
    QCOMPARE(desktop.pixelColor(1840, 1040), QColor(Qt::blue));
    // No window covers this point, so it shows the root background.
    QCOMPARE(desktop.pixelColor(1000, 500), QColor(Qt::black));
}

void TestDesktopCapture::screensAreGrabbedOneByOne_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("exists");

    QTest::newRow("first") << 0 << true;
    QTest::newRow("no second screen") << 1 << false;
    QTest::newRow("negative index") << -1 << false;
}

void TestDesktopCapture::screensAreGrabbedOneByOne()
{
    QFETCH(int, index);
    QFETCH(bool, exists);

    LinuxDesktopCapture capture;
    // The server was started with screen 0 only.
    QCOMPARE(capture.CountScreens(), 1);
    const QImage screen = capture.GrabScreen(index);
    QCOMPARE(!screen.isNull(), exists);
    if (!exists)
        return;
    QCOMPARE(screen.size(), QSize(1920, 1080));
    QCOMPARE(screen.pixelColor(110, 110), QColor(Qt::red));
}

void TestDesktopCapture::bandedPngHasTheDesktopsPixels_data()
{
    QTest::addColumn<bool>("sharedMemory");
    QTest::addColumn<int>("bandBytes");
    QTest::addColumn<int>("level");

    // 7 rows a band leave a short last band (1080 = 154 * 7 + 2).
    QTest::newRow("shared memory, 7-row bands") << true << 1920 * 4 * 7 << 1;
    // A bandBytes of 1 skips SetBandBytes, so the grabber's default band size is used.
    QTest::newRow("shared memory, default bands") << true << 1 << 6;
    QTest::newRow("through the connection, 7-row bands") << false << 1920 * 4 * 7 << 1;
    // 1920 * 4 * 1080 bytes is the whole 32-bit desktop, so there is a single band.
    QTest::newRow("one band") << true << 1920 * 4 * 1080 << 0;
}

void TestDesktopCapture::bandedPngHasTheDesktopsPixels()
{
    QFETCH(bool, sharedMemory);
    QFETCH(int, bandBytes);
    QFETCH(int, level);

    LinuxDesktopCapture whole;
    whole.SetSharedMemoryEnabled(false);
    // The reference comes from a plain, non-shared grab. Converting to RGB888 makes the comparison
    // ignore the alpha byte and the source format.
    const QImage expected = whole.GrabDesktop().convertToFormat(QImage::Format_RGB888);
    checkDesktop(whole.GrabDesktop());

    LinuxDesktopCapture capture;
    capture.SetSharedMemoryEnabled(sharedMemory);
    if (bandBytes > 1)
        capture.SetBandBytes(bandBytes);
    // Twice: the kept connection and segment serve the second grab as well.
    for (int round = 0; round < 2; ++round) {
        // Bounding the preview to 320x320 scales 1920x1080 by 1/6, which gives 320x180.
        const DesktopCapture::PngCapture png = capture.GrabDesktopPng(level, QSize(320, 320));
        QCOMPARE(png.size, QSize(1920, 1080));
        const QImage decoded = QImage::fromData(png.png, "PNG");
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB888), expected);
        // The preview keeps the aspect ratio and the colours of large areas.
        QCOMPARE(png.preview.size(), QSize(320, 180));
        QCOMPARE(png.preview.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(png.preview.pixelColor(120, 80), QColor(0x33, 0x66, 0x99));
    }
}

void TestDesktopCapture::sinkStopsTheGrab()
{
    LinuxDesktopCapture capture;
    // 1920 * 4 * 100 bytes makes each band 100 rows of 32-bit pixels.
    capture.SetBandBytes(1920 * 4 * 100);
    int bands = 0;
    QVERIFY(
        !capture.GrabDesktopBands([&](const QImage &, int, const QSize &) { return ++bands < 3; }));
    QCOMPARE(bands, 3);
    // The connection stays usable after a stopped grab.
    checkDesktop(capture.GrabDesktop());
}

// Starts the private X server with screen 0 at 1920x1080, depth 24.
KW_TEST_MAIN_PRIVATE_X(TestDesktopCapture, "-screen", "0", "1920x1080x24")

#include "tst_desktopcapture.moc"
