// A snap on a real X desktop: the surface over the grabbed area, drawing with XTEST, the save
// dialog, the file on the desktop, the clipboard, and the upload stored by the reference service.
// Run at 1x and (with QT_SCALE_FACTOR=2) at 2x.
#include "desktopcapture.h"
#include "fake/fakedesktopcapture.h"
#include "painttools.h"
#include "privatexvfb.h"
#include "referenceservice.h"
#include "restapi.h"
#include "screensnapeditor.h"
#include "screensnapsavedialog.h"
#include "screensnapwidget.h"
#include "snapcontroller.h"
#include "xtestinput.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextEdit>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using kwtest::ReferenceService;

// Pointer input in device pixels of the root window; the drags stay below the toolbox.
struct Pointer
{
    // Borrows the display connection of the given input; the Pointer does not own it, and each
    // call below uses it directly.
    explicit Pointer(kwtest::XTestInput &input)
        : display(input.display())
    { }
    void moveTo(QPoint p)
    {
        // Screen -1 sends the motion to the current screen; the point is taken as is, in device
        // pixels, with no scaling by the device pixel ratio here.
        XTestFakeMotionEvent(display, -1, p.x(), p.y(), CurrentTime);
        // XSync flushes the fake event and waits until the server has handled it, and the short
        // wait then lets the event loop read the resulting X events before the next step.
        XSync(display, False);
        QTest::qWait(15);
    }
    void button(bool down, unsigned int button = 1)
    {
        // down true presses and false releases; button 1 is the left button, and 3 is the right
        // one that opens the context menu.
        XTestFakeButtonEvent(display, button, down, CurrentTime);
        XSync(display, False);
        QTest::qWait(15);
    }
    void drag(QPoint from, QPoint to, int steps = 6)
    {
        moveTo(from);
        button(true);
        // Moves in equal steps along the line with the button held, so the editor sees
        // intermediate motion; e.g. from (60,260) to (200,300) in 6 steps the first move goes to
        // (60,260) + (140,40)/6 = (83,267), with QPoint division rounding, and the last step lands
        // exactly on the end point.
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps);
        button(false);
        // Extra time after the release lets the editor finish the shape before the next key or
        // drag.
        QTest::qWait(50);
    }
    void key(unsigned long keysym, bool control = false)
    {
        // The keysym is mapped to this server's keycode on each call; Control is held around the
        // key only when asked, which gives e.g. Ctrl+Z.
        const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
        if (control)
            XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), False, CurrentTime);
        if (control)
            XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
        XSync(display, False);
        // The wait after a key is longer than after pointer moves, so tool switches and dialogs
        // can react before the next input.
        QTest::qWait(80);
    }
    Display *display;
};

} // namespace

// Shares one signed-in RestAPI against the local reference service, one DesktopCapture and one
// SnapController across all tests, plus a marker window whose colour the tests look for in grabbed
// pictures and on screen.
class TestSnapDesktop : public QObject
{
    Q_OBJECT

private:
    // Local service the client signs in to and uploads to; the upload test reads its data
    // directory and its request journal.
    ReferenceService m_service;
    std::unique_ptr<RestAPI> m_api;
    std::unique_ptr<DesktopCapture> m_capture;
    std::unique_ptr<SnapController> m_snap;
    std::unique_ptr<QWidget> m_marker;
    // Handed to the controller by pointer, so the list must outlive m_snap; the upload test
    // expects totals of 30 and 7, which match 10+20 and 3+4 from these samples.
    QList<CAPTURE_SAMPLE> m_samples;
    // Screenshots go under KW_BUILD_DIR, or under the current directory when that is unset.
    QString m_shots;
    // Device pixel ratio of the primary screen, read once in initTestCase; every size comparison
    // multiplies logical sizes by it.
    qreal m_dpr = 1;

    // Gives the 1x and 2x runs separate screenshot names, so that neither run overwrites the
    // other's files.
    QString suffix() const { return m_dpr > 1 ? QStringLiteral("_2x") : QStringLiteral("_1x"); }

    // Handles pending events and waits before grabbing the whole root window (window id 0), so the
    // saved image shows what was last painted.
    void shoot(const QString &name)
    {
        QApplication::processEvents();
        QTest::qWait(100);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        shot.save(m_shots + "/snap_" + name + suffix() + ".png");
    }

    // A device-pixel point on the root window from a logical point.
    QPoint device(QPoint logical) const { return (QPointF(logical) * m_dpr).toPoint(); }

    // May return null when the controller made no surface, and callers check for that; the result
    // of the expose wait is ignored, and a fixed 300 ms wait follows instead.
    ScreenSnapWidget *openWholeDesktop()
    {
        m_snap->OnShortcut(SnapController::HotkeySnapAllDesktop);
        ScreenSnapWidget *surface = m_snap->Surface();
        if (surface)
            (void)QTest::qWaitForWindowExposed(surface);
        QTest::qWait(300);
        return surface;
    }

private slots:
    void initTestCase()
    {
        // Skips every test unless the X platform plugin is in use, since XTest input and root
        // window grabs need an X display.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
        m_dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
        m_shots = qEnvironmentVariable("KW_BUILD_DIR", QDir::currentPath()) + "/screenshots";
        QDir().mkpath(m_shots);
        RestAPI::SetOnlineTest({});
        // The service's output becomes the failure message, so a failed start shows why it failed.
        QVERIFY2(m_service.start(), m_service.output().constData());
        m_service.configureClient();
        m_api = std::make_unique<RestAPI>(
            ReferenceService::DemoLogin, ReferenceService::DemoPasswordText);
        bool signedIn = false;
        // The flag becomes true once any ApiDataOk carries LoginState; other states leave it as it
        // is.
        connect(m_api.get(), &RestAPI::ApiDataOk, this,
            [&signedIn](RestAPI::ApiState s) { signedIn = signedIn || s == RestAPI::LoginState; });
        m_api->Login();
        // Waits up to 15 s for the service to answer the login.
        QTRY_VERIFY_WITH_TIMEOUT(signedIn, 15000);

        m_capture = DesktopCapture::Create();
        m_snap = std::make_unique<SnapController>(m_capture.get());
        m_snap->SetUserName("Dana Dane");
        m_snap->SetTeam(10, "Team one");
        m_snap->SetApi(m_api.get());
        m_samples = { { 3, 10, QTime(10, 0) }, { 4, 20, QTime(10, 1) } };
        m_snap->SetSamples(&m_samples);

        // Something to see on the desktop: a blue block with a white label.
        m_marker = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        // Later tests expect this colour at logical point (140,100), the middle of the block:
        // (40,40) + (200,120)/2.
        m_marker->setStyleSheet("background: rgb(30, 60, 200);");
        m_marker->setGeometry(QRect(QPoint(40, 40), QSize(200, 120)));
        m_marker->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_marker.get()));
        // Extra time so the block is painted before any grab.
        QTest::qWait(200);
    }

    void cleanupTestCase()
    {
        // The controller is reset before the api and the marker, since it was given the api by
        // pointer.
        m_snap.reset();
        m_marker.reset();
        m_api.reset();
    }

    // Each display and the whole desktop: the surface has exactly its place and size, and the
    // picture keeps the device pixels.
    void surfaceCoversTheGrabbedArea_data()
    {
        QTest::addColumn<int>("hotkey");
        QTest::addColumn<int>("screen"); // -1: the whole desktop
        // Only the first display has a row; on the single 1024x768 screen both rows expect the
        // same area.
        QTest::newRow("whole desktop") << int(SnapController::HotkeySnapAllDesktop) << -1;
        QTest::newRow("display 1") << int(SnapController::HotkeySnap1Display) << 0;
    }
    void surfaceCoversTheGrabbedArea()
    {
        QFETCH(int, hotkey);
        QFETCH(int, screen);
        const QList<QScreen *> screens = QGuiApplication::screens();
        // Skips rows that name a display the server does not have.
        if (screen >= screens.size())
            QSKIP("the X server has fewer screens");
        // virtualGeometry spans all screens, while geometry covers only the chosen one; both are
        // in logical pixels.
        const QRect area
            = screen < 0 ? screens.first()->virtualGeometry() : screens.at(screen)->geometry();
        m_snap->OnShortcut(hotkey);
        QPointer<ScreenSnapWidget> surface = m_snap->Surface();
        QVERIFY(surface);
        QVERIFY(QTest::qWaitForWindowExposed(surface));
        // Retries until the surface has the area's exact position and size.
        QTRY_COMPARE(surface->geometry(), area);
        const QPixmap rendered = surface->Editor()->RenderPicture();
        // The picture is in device pixels: at 2x, a 1024x768 area renders as 2048x1536.
        QCOMPARE(rendered.size(), (QSizeF(area.size()) * m_dpr).toSize());
        // Only the whole desktop and the first display contain the marker block.
        if (screen <= 0) {
            // The blue block is where it was, at full resolution.
            const QImage image = rendered.toImage();
            // device() scales to the picture's pixels: at 2x, (140,100) becomes (280,200).
            QCOMPARE(QColor(image.pixel(device(QPoint(140, 100)))), QColor(30, 60, 200));
        }
        shoot(screen < 0 ? "surface_desktop" : QString("surface_display%1").arg(screen + 1));
        // Exit leads to the save dialog; Discard then ends the surface, and the QPointer turning
        // null shows the widget was deleted.
        surface->Toolbox()->FindAction("exit")->trigger();
        surface->SaveDialog()->findChild<QPushButton *>("btnDiscard")->click();
        QTRY_VERIFY(!surface);
    }

    // The surface is mapped over the desktop without a first paint and paints the picture in
    // afterwards. A picture unlike the screen shows what the surface has painted: nothing right
    // after the map, a stroke and an exposed part at once, all of it once filled in.
    void pictureIsPaintedInAfterTheMap()
    {
        // The fake capture gets a picture of this size, scaled to device pixels.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        // Stripes of 37 device rows: a band painted twice, shifted or left out shows.
        QImage picture((QSizeF(desktop.size()) * m_dpr).toSize(), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            // Rows 0-36 get (200,180,0), rows 37-73 get (0,160,80), rows 74-110 get (200,180,0)
            // again, and so on.
            const QRgb colour = (y / 37) % 2 ? qRgb(0, 160, 80) : qRgb(200, 180, 0);
            std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), picture.width(), colour);
        }
        // The fake returns this striped picture instead of the real screen, so anything the
        // surface paints can be told apart from the desktop underneath.
        FakeDesktopCapture fake;
        fake.SetDesktop(picture);
        // A controller of its own, separate from m_snap and its real capture.
        SnapController snap(&fake);
        // Events without timers: the fill waits while the test looks.
        const auto pump = [] { QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers); };
        // Grabs the root window as the server shows it, converted to RGB32 so its pixels compare
        // directly with the picture.
        const auto screen = [] {
            return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_RGB32);
        };
        snap.SnapWholeDesktop();
        QPointer<ScreenSnapWidget> surface = snap.Surface();
        QVERIFY(surface);
        QElapsedTimer waited;
        waited.start();
        // Pumps for at most 5 s until the window is exposed and updates are enabled; the check
        // after the loop reports a timeout.
        while (!(surface->windowHandle()->isExposed() && surface->updatesEnabled())
            && waited.elapsed() < 5000)
            pump();
        QVERIFY(surface->windowHandle()->isExposed() && surface->updatesEnabled());
        // Timers have not run yet, so the fill-in has not happened.
        QVERIFY(!surface->IsFilledIn());

        // Logical points at the bottom, clear of the marker and the toolbox.
        const int bottom = desktop.height();
        // On 1024x768 the untouched point is (512,758), the stroke runs from (40,708) to
        // (240,708), and the exposed rect spans (824,668) with size 150x80.
        const QPoint untouched(desktop.width() / 2, bottom - 10);
        const QPoint strokeFrom(40, bottom - 60);
        const QPoint strokeTo(240, bottom - 60);
        const QRect exposed(desktop.width() - 200, bottom - 100, 150, 80);
        QImage shot = screen();
        QCOMPARE(shot.size(), picture.size());
        // At the untouched point the screen still differs from the stripes, so nothing was painted
        // at the map.
        QVERIFY(shot.pixel(device(untouched)) != picture.pixel(device(untouched)));

        ScreensnapEditor *editor = surface->Editor();
        // A red pen 6 wide; the point (140, bottom-60) lies on the stroke and is later checked for
        // pure red.
        editor->SetPen(Qt::red, 6);
        QWidget *viewport = editor->viewport();
        // The events go straight to the viewport rather than through X, so they are handled while
        // timers are held back; the left button counts as held for every event except the release.
        for (const auto &step : { std::make_pair(QEvent::MouseButtonPress, strokeFrom),
                 std::make_pair(QEvent::MouseMove, (strokeFrom + strokeTo) / 2),
                 std::make_pair(QEvent::MouseMove, strokeTo),
                 std::make_pair(QEvent::MouseButtonRelease, strokeTo) }) {
            QMouseEvent event(step.first, step.second, viewport->mapToGlobal(step.second),
                Qt::LeftButton,
                step.first == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
            pump();
        }
        QExposeEvent expose { QRegion(exposed) };
        // A synthetic expose of one rect must paint the picture there at once.
        QApplication::sendEvent(surface->windowHandle(), &expose);
        pump();
        shot = screen();
        QCOMPARE(QColor(shot.pixel(device(QPoint(140, bottom - 60)))), QColor(Qt::red));
        QCOMPARE(shot.pixel(device(exposed.center())), picture.pixel(device(exposed.center())));
        // Away from the stroke and the exposed rect, the screen is still not the picture.
        QVERIFY(shot.pixel(device(untouched)) != picture.pixel(device(untouched)));

        // Filled in: the screen is the rendered picture wherever the toolbox leaves it.
        QTRY_VERIFY(surface->IsFilledIn());
        // With timers running again the fill completes, so the whole screen can be compared.
        shot = screen();
        const QImage rendered
            = editor->RenderPicture().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(rendered.size(), shot.size());
        const QRect box = surface->Toolbox()->geometry();
        // The toolbox covers the picture, so its rect in device pixels, widened by 2 px on each
        // side, is left out of the comparison; e.g. at 2x a toolbox at (10,10) of 40x200 becomes x
        // 18-101 and y 18-421.
        const QRect toolbox = QRect(device(box.topLeft()), (QSizeF(box.size()) * m_dpr).toSize())
                                  .adjusted(-2, -2, 2, 2);
        // Counts every differing pixel outside the toolbox; a single one fails the test.
        int differing = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (!toolbox.contains(x, y) && shot.pixel(x, y) != rendered.pixel(x, y))
                    ++differing;
            }
        }
        QCOMPARE(differing, 0);
        shoot("surface_filled_in");
        // Deletes the surface directly instead of going through the save dialog.
        delete surface.data();
        // The desktop is itself again before the next grab.
        QTRY_COMPARE(QColor(screen().pixel(device(QPoint(140, 100)))), QColor(30, 60, 200));
    }

    void drawWithEveryToolThenSaveToTheDesktop()
    {
        QPointer<ScreenSnapWidget> surface = openWholeDesktop();
        QVERIFY(surface);
        kwtest::XTestInput input;
        // The test needs its own open XTest connection for pointer and key input.
        QVERIFY(input.isOpen());
        Pointer p(input);
        ScreensnapEditor *editor = surface->Editor();
        PaintTools *tools = surface->Toolbox();
        // Picks the width by its index in the menu's actions.
        tools->SelectWidth(tools->WidthMenu()->actions().at(3)); // 4 px

        p.drag({ 60, 260 }, { 200, 300 }); // pen
        p.key(XK_r);
        p.drag({ 260, 260 }, { 380, 340 });
        p.key(XK_s); // outlined shapes from here on
        p.key(XK_e);
        p.drag({ 400, 260 }, { 520, 340 });
        tools->FindAction("endArrow")->trigger();
        p.drag({ 60, 380 }, { 300, 410 });
        tools->SetPixelate();
        p.drag({ 560, 260 }, { 700, 340 });
        p.key(XK_h);
        p.key(XK_r);
        p.drag({ 320, 380 }, { 520, 410 });
        // Six drags so far, each adding one object: the pen stroke, the shapes after r and e, the
        // arrow, the pixelate area, and the shape after h and r.
        QTRY_COMPARE(editor->ObjectCount(), 6);

        p.key(XK_t);
        // A drag that does not move acts as a click with the t tool, which opens the text dialog.
        p.drag({ 740, 300 }, { 740, 300 });
        QTRY_VERIFY(editor->TextDialog()->isVisible());
        editor->TextDialog()->findChild<QPlainTextEdit *>("txtUserText")->setPlainText("Fix this");
        shoot("text_dialog");
        editor->TextDialog()->findChild<QPushButton *>("btnOK")->click();
        p.key(XK_c);
        // The drag with the c tool opens the text dialog as well.
        p.drag({ 300, 460 }, { 420, 560 });
        QTRY_VERIFY(editor->TextDialog()->isVisible());
        editor->TextDialog()->findChild<QPlainTextEdit *>("txtUserText")->setPlainText("Here");
        editor->TextDialog()->findChild<QPushButton *>("btnOK")->click();
        // The t click and the c drag add three objects between them: 6 + 3 = 9.
        QTRY_COMPARE(editor->ObjectCount(), 9);
        shoot("surface_tools");

        // The menu on a right click.
        p.moveTo({ 600, 600 });
        // A right-button press and release at one point opens the toolbox's context menu.
        p.button(true, 3);
        p.button(false, 3);
        QTRY_VERIFY(tools->contextMenu()->isVisible());
        shoot("menu");
        tools->contextMenu()->hide();

        // Ctrl+Z by key, then Escape to the save dialog.
        p.moveTo({ 600, 700 });
        // Ctrl+Z removes the last object, taking the count from 9 to 8.
        p.key(XK_z, true);
        QTRY_COMPARE(editor->ObjectCount(), 8);
        p.key(XK_Escape);
        // Escape shows the save dialog and hides the surface.
        QTRY_VERIFY(surface->SaveDialog() && surface->SaveDialog()->isVisible());
        QVERIFY(!surface->isVisible());
        ScreenSnapSaveDialog *dialog = surface->SaveDialog();
        shoot("save_dialog");
        // The dialog's picture is the editor's logical PictureSize in device pixels.
        QCOMPARE(
            dialog->Picture().size(), (QSizeF(surface->Editor()->PictureSize()) * m_dpr).toSize());

        // Copy: the picture goes on the X clipboard.
        dialog->findChild<QPushButton *>("btnCopyToClipboard")->click();
        // The copy is checked at the X level: some client must own the CLIPBOARD selection.
        QTRY_VERIFY(
            XGetSelectionOwner(input.display(), XInternAtom(input.display(), "CLIPBOARD", False))
            != None);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), dialog->Picture().size());

        dialog->findChild<QLineEdit *>("txtTitle")->setText(QString::fromUtf8("Größe: a/b"));
        const QString created = dialog->findChild<QLineEdit *>("txtCurrentDate")->text();
        // The title "Größe: a/b" becomes "Größe ab" in the file name, and the colons of the
        // created time turn into dots, e.g. "10:15" into "10.15", giving "Größe ab(<created>).png"
        // on the desktop.
        dialog->findChild<QPushButton *>("btnSaveToDesktop")->click();
        const QString file = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
            + QString::fromUtf8("/Größe ab(") + QString(created).replace(':', '.') + ").png";
        // The expected path becomes the failure message.
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QCOMPARE(QImage(file).size(), dialog->Picture().size());
        QTRY_VERIFY(!surface);
    }

    void uploadIsStoredByTheService()
    {
        // Empties the service's request journal, so only this upload's request is counted.
        QVERIFY(m_service.clearJournal());
        QPointer<ScreenSnapWidget> surface = openWholeDesktop();
        QVERIFY(surface);
        kwtest::XTestInput input;
        Pointer p(input);
        p.key(XK_r);
        p.drag({ 300, 400 }, { 400, 460 });
        QTRY_COMPARE(surface->Editor()->ObjectCount(), 1);
        p.key(XK_Escape);
        QTRY_VERIFY(surface->SaveDialog() && surface->SaveDialog()->isVisible());
        ScreenSnapSaveDialog *dialog = surface->SaveDialog();
        const QSize size = dialog->Picture().size();
        // Title and description hold HTML special characters; the stored JSON must keep them as
        // typed, while the page must escape them.
        dialog->findChild<QLineEdit *>("txtTitle")->setText("Login <form> & bug");
        dialog->findChild<QTextEdit *>("txtDescription")->setPlainText("Steps: \"click\" <b>");
        dialog->findChild<QPushButton *>("btnUpload")->click();
        QTRY_VERIFY(!surface);

        // The upload finishes asynchronously, so this waits up to 15 s for a JSON record in the
        // service's snaps directory.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(m_service.dataDir() + "/snaps").entryList({ "*.json" }).isEmpty(), 15000);
        const QString json = QDir(m_service.dataDir() + "/snaps").entryList({ "*.json" }).first();
        QFile stored(m_service.dataDir() + "/snaps/" + json);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QJsonObject fields = QJsonDocument::fromJson(stored.readAll()).object();
        QCOMPARE(fields.value("Screensnap_Title").toString(), QString("Login <form> & bug"));
        QCOMPARE(fields.value("Screensnap_Desc").toString(), QString("Steps: \"click\" <b>"));
        // Team permission and room 10 come from SetTeam(10, ...); the totals 30 and 7 match the
        // samples set in initTestCase; the active window field is a single space.
        QCOMPARE(fields.value("Screensnap_Permission").toString(), QString("Team"));
        QCOMPARE(fields.value("Screensnap_TeamRoomID").toString(), QString("10"));
        QCOMPARE(fields.value("Screensnap_KeyStrokes").toString(), QString("30"));
        QCOMPARE(fields.value("Screensnap_MouseClicks").toString(), QString("7"));
        QCOMPARE(fields.value("Screensnap_ActiveWindow").toString(), QString(" "));
        // The record names its stored image file relative to the snaps directory.
        const QImage image(m_service.dataDir() + "/snaps/" + fields.value("image").toString());
        QCOMPARE(image.size(), size);
        // Exactly one journalled request matches the upload route.
        QCOMPARE(m_service.journal("/kwd/screensnaps/:var").size(), 1);

        // The snap's page shows the picture, the title and the description, escaped.
        const QString code = json.section('.', 0, 0);
        int status = 0;
        const QString page = QString::fromUtf8(m_service.get("/s/" + code, &status));
        QCOMPARE(status, 200);
        QVERIFY(page.contains("Login &lt;form&gt; &amp; bug"));
        QVERIFY(page.contains("&lt;b&gt;"));
        // The escaped forms are present and the raw tag is absent.
        QVERIFY(!page.contains("<form>"));
        // The page links the picture at /s/<code>.png, which is then fetched and decoded.
        QVERIFY(page.contains("/s/" + code + ".png"));
        QImage served;
        QVERIFY(served.loadFromData(m_service.get("/s/" + code + ".png", &status)));
        QCOMPARE(served.size(), size);
    }
};

// The arguments ask for screen 0 at 1024x768 with 24-bit depth, the desktop the coordinates above
// assume.
KW_TEST_MAIN_PRIVATE_X(TestSnapDesktop, "-screen", "0", "1024x768x24")
#include "tst_snapdesktop.moc"
