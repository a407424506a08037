#include "linux/linuxdesktopcapture.h"
#include "privatexvfb.h"

#include <QScreen>
#include <QThread>
#include <QtTest>

#include <X11/Xlib.h>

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

private:
    // A window of one colour at a position in device pixels (the server paints its
    // background; no window manager needed).
    void addWindow(const QRect &area, unsigned long rgb);
    void checkDesktop(const QImage &desktop);

    Display *m_display = nullptr;
    QList<Window> m_windows;
};

void TestDesktopCapture::initTestCase()
{
    KW_REQUIRE_DISPLAY();
    m_display = XOpenDisplay(nullptr);
    QVERIFY(m_display);
    addWindow(QRect(100, 100, 50, 50), 0xff0000);
    addWindow(QRect(1800, 1000, 50, 50), 0x0000ff);
}

void TestDesktopCapture::cleanupTestCase()
{
    if (!m_display)
        return;
    for (Window window : qAsConst(m_windows))
        XDestroyWindow(m_display, window);
    XCloseDisplay(m_display);
}

void TestDesktopCapture::addWindow(const QRect &area, unsigned long rgb)
{
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;
    Window window = XCreateWindow(m_display, DefaultRootWindow(m_display), area.x(), area.y(),
        unsigned(area.width()), unsigned(area.height()), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(m_display, window);
    XSync(m_display, False);
    m_windows << window;
}

void TestDesktopCapture::desktopIsGrabbedAtFullResolution_data()
{
    QTest::addColumn<bool>("sharedMemory");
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
    qputenv("DISPLAY", saved);
    QVERIFY(desktop.isNull());
}

void TestDesktopCapture::checkDesktop(const QImage &desktop)
{
    QCOMPARE(desktop.size(), QSize(1920, 1080));
    QCOMPARE(desktop.pixelColor(110, 110), QColor(Qt::red));
    QCOMPARE(desktop.pixelColor(1840, 1040), QColor(Qt::blue));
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
    QCOMPARE(capture.CountScreens(), 1);
    const QImage screen = capture.GrabScreen(index);
    QCOMPARE(!screen.isNull(), exists);
    if (!exists)
        return;
    QCOMPARE(screen.size(), QSize(1920, 1080));
    QCOMPARE(screen.pixelColor(110, 110), QColor(Qt::red));
}

KW_TEST_MAIN_PRIVATE_X(TestDesktopCapture, "-screen", "0", "1920x1080x24")

#include "tst_desktopcapture.moc"
