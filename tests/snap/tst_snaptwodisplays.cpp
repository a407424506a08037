// Snaps on a desktop of two monitors side by side, of different sizes: one X screen split in two
// by the server's monitor list, read by the toolkit as two screens.
#include "desktopcapture.h"
#include "painttools.h"
#include "privatexvfb.h"
#include "screensnapeditor.h"
#include "screensnapsavedialog.h"
#include "screensnapwidget.h"
#include "snapcontroller.h"

#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

const QRect First(0, 0, 1024, 768);
const QRect Second(1024, 0, 800, 600);
const QColor Blue(30, 60, 200);
const QColor Green(20, 180, 60);

// Declares the two monitors on the server's one screen; they last while `display` stays open.
bool SplitIntoMonitors(Display *display)
{
    const Window root = DefaultRootWindow(display);
    XRRScreenResources *resources = XRRGetScreenResources(display, root);
    if (!resources || resources->noutput < 1)
        return false;
    const QRect areas[] = { First, Second };
    for (int i = 0; i < 2; ++i) {
        // The first takes the output over, so that the server lists no monitor of its own.
        XRRMonitorInfo *monitor = XRRAllocateMonitor(display, i == 0 ? 1 : 0);
        if (i == 0)
            monitor->outputs[0] = resources->outputs[0];
        monitor->name = XInternAtom(display, i == 0 ? "KW-LEFT" : "KW-RIGHT", False);
        monitor->primary = i == 0;
        monitor->x = areas[i].x();
        monitor->y = areas[i].y();
        monitor->width = areas[i].width();
        monitor->height = areas[i].height();
        monitor->mwidth = areas[i].width() / 4;
        monitor->mheight = areas[i].height() / 4;
        XRRSetMonitor(display, root, monitor);
        XFree(monitor);
    }
    XRRFreeScreenResources(resources);
    XSync(display, False);
    return true;
}

} // namespace

class TestSnapTwoDisplays : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DesktopCapture> m_capture;
    std::unique_ptr<SnapController> m_snap;
    std::vector<std::unique_ptr<QWidget>> m_markers;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::screens().size() != 2)
            QSKIP("no desktop of two monitors");
        m_capture = DesktopCapture::Create();
        m_snap = std::make_unique<SnapController>(m_capture.get());
        // A blue block on the first monitor and a green one on the second.
        for (const auto &marker : { std::make_pair(QRect(40, 40, 200, 120), Blue),
                 std::make_pair(QRect(1100, 100, 200, 120), Green) }) {
            auto widget = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
            widget->setStyleSheet(QString("background: %1;").arg(marker.second.name()));
            widget->setGeometry(marker.first);
            widget->show();
            QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
            m_markers.push_back(std::move(widget));
        }
        QTest::qWait(200);
    }

    void cleanupTestCase()
    {
        m_snap.reset();
        m_markers.clear();
    }

    // The surface covers exactly the grabbed area, and its picture is what that area showed.
    void surfaceCoversItsArea_data()
    {
        QTest::addColumn<int>("hotkey");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("desktopPoint");
        QTest::addColumn<QColor>("color");
        QTest::newRow("whole desktop") << int(SnapController::HotkeySnapAllDesktop)
                                       << QRect(0, 0, 1824, 768) << QPoint(1200, 160) << Green;
        QTest::newRow("display 1")
            << int(SnapController::HotkeySnap1Display) << First << QPoint(140, 100) << Blue;
        QTest::newRow("display 2")
            << int(SnapController::HotkeySnap2Display) << Second << QPoint(1200, 160) << Green;
    }
    void surfaceCoversItsArea()
    {
        QFETCH(int, hotkey);
        QFETCH(QRect, area);
        QFETCH(QPoint, desktopPoint);
        QFETCH(QColor, color);
        QCOMPARE(QGuiApplication::screens().at(1)->geometry(), Second);
        m_snap->OnShortcut(hotkey);
        QPointer<ScreenSnapWidget> surface = m_snap->Surface();
        QVERIFY(surface);
        QVERIFY(QTest::qWaitForWindowExposed(surface));
        QTRY_COMPARE(surface->geometry(), area);
        const QImage picture = surface->Editor()->RenderPicture().toImage();
        QCOMPARE(picture.size(), area.size());
        QCOMPARE(QColor(picture.pixel(desktopPoint - area.topLeft())), color);
        surface->Toolbox()->FindAction("exit")->trigger();
        surface->SaveDialog()->findChild<QPushButton *>("btnDiscard")->click();
        QTRY_VERIFY(!surface);
    }
};

int main(int argc, char *argv[])
{
    kwtest::PrivateXvfb xvfb;
    Display *display = nullptr;
    if (xvfb.start({ "-screen", "0", "1824x768x24" })) {
        display = XOpenDisplay(xvfb.display().constData());
        if (display && SplitIntoMonitors(display)) {
            qputenv("DISPLAY", xvfb.display());
            qputenv("QT_QPA_PLATFORM", "xcb");
            // Without the newer interface the toolkit reads monitors through the older one.
            qputenv("QT_XCB_NO_XRANDR", "1");
        }
    }
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        kwtest::TempXdg xdg;
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        TestSnapTwoDisplays tc;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&tc, argc, argv);
    }
    if (display)
        XCloseDisplay(display);
    return result;
}

#include "tst_snaptwodisplays.moc"
