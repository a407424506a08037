/*
 * Runs the popup and the dialogs on a live X display and saves pictures of them under a
 * screenshots folder. The popup cases follow its slide up from below the screen to a rest place at
 * the lower right, count the window system's notices about it with MoveCounter, DestroyCounter and
 * kwtest::WindowNotices, and compare where the widget, its QWindow and the X server put it. Many
 * cases pass a step interval so long that the slide only moves when the test calls AnimationEvent,
 * which makes each position exact. initTestCase must run first: it requires a display, loads
 * resources and settings, and applies the style sheet every picture is taken with.
 */
#include "exitconfirm.h"
#include "kwresources.h"
#include "memo.h"
#include "popupwindow.h"
#include "previewwidget.h"
#include "reminddialog.h"
#include "settingsprovider.h"
#include "stopreminder.h"
#include "stylesheet.h"
#include "testmain.h"
#include "windownotices.h"

#include <QAbstractNativeEventFilter>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <xcb/xproto.h>

// Counts the moves a window hears of from the window system.
class MoveCounter : public QObject
{
public:
    // The object whose moves count; while null no event matches.
    QObject *window = nullptr;
    int moves = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Move)
            ++moves;
        // Returns false so every event goes on to its receiver as usual.
        return false;
    }
};

// Counts the X server's notices that a window was destroyed, of any window of ours.
class DestroyCounter : public QAbstractNativeEventFilter
{
public:
    int destroyed = 0;

    // Registers itself for its lifetime and unregisters in the destructor, so a counter covers
    // only the scope it lives in.
    DestroyCounter() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~DestroyCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        // Masking with 0x7f drops the top bit X sets on events sent by another client, so those
        // destroy notices count too.
        if (eventType == "xcb_generic_event_t"
            && (static_cast<xcb_generic_event_t *>(message)->response_type & 0x7f)
                == XCB_DESTROY_NOTIFY)
            ++destroyed;
        return false;
    }
};

// The popup and the dialogs on a real X display: the popup's ride, the preview, and the
// pictures of each window kept in <build>/screenshots/ for a look.
class TestDialogsDisplay : public QObject
{
    Q_OBJECT

    QString m_folder;

    // A 1920 by 1080 picture drawn in code, a blue gradient with a mock editor window, given to
    // the popup as its screenshot so the pictures do not depend on the real screen.
    static QPixmap Desktop()
    {
        QPixmap pixmap(1920, 1080);
        QPainter p(&pixmap);
        QLinearGradient sky(0, 0, 0, 1080);
        sky.setColorAt(0, QColor(52, 101, 164));
        sky.setColorAt(1, QColor(20, 40, 70));
        p.fillRect(pixmap.rect(), sky);
        p.fillRect(QRect(160, 120, 1100, 700), QColor(250, 250, 250));
        p.fillRect(QRect(160, 120, 1100, 36), QColor(50, 50, 50));
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", 14));
        p.drawText(QRect(180, 120, 800, 36), Qt::AlignVCenter, "main.cpp - editor");
        p.setPen(QColor(60, 60, 60));
        for (int i = 0; i < 18; ++i)
            p.drawText(200, 200 + i * 32, QString("    line %1 of the code being written").arg(i));
        return pixmap;
    }

    void saveScreen(const QString &name)
    {
        // Lets pending paints land before the whole screen is grabbed; window 0 asks for the
        // entire screen.
        QCoreApplication::processEvents();
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        QVERIFY(shot.save(m_folder + "/" + name + ".png"));
    }

    void saveWidget(QWidget *w, const QString &name)
    {
        // Waits for exposure and then a little more so the first paint is done before the grab.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(100);
        QVERIFY(w->grab().save(m_folder + "/" + name + ".png"));
    }

    // The popup's part of the screen, a little wider.
    void savePopup(popupWindow *popup, const QString &name)
    {
        QCoreApplication::processEvents();
        const QRect r = popup->frameGeometry().adjusted(-8, -8, 8, 8);
        const QPixmap shot
            = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
        QVERIFY(shot.save(m_folder + "/" + name + ".png"));
    }

private slots:
    void initTestCase()
    {
        KW_REQUIRE_DISPLAY();
        KwInitResources();
        SettingsProvider *s = SettingsProvider::Instance();
        s->GetSettings();
        s->SetValue("SOUND_MODE", 1);
        qApp->setStyleSheet(SettingsProvider::ReadTextFile(":/design/mac.qss"));
        // KW_BUILD_DIR when set, else the working directory.
        m_folder = qEnvironmentVariable("KW_BUILD_DIR", QDir::currentPath()) + "/screenshots";
        QDir().mkpath(m_folder);
    }

    void popupRisesCountsDownAndFalls()
    {
        popupWindow popup;
        QSignalSpy closed(&popup, &popupWindow::OnPopupWindowClose);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The rest place lies 143+1 above the area's bottom and 247+1 left of its right edge; on a
        // 1920 by 1080 area at the origin that is (1672, 936).
        const int restY = area.y() + area.height() - 143 - 1;
        // 5000 shows as SecondsLeft 5 below; the step interval of 10 lets the slide run by itself,
        // unlike the 1000000 used where steps are driven by hand.
        popup.ShowScreenshot("jdoe", "Acme Corporation", "main.cpp - editor", Desktop(), 5000, 10);
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // Right after exposure it is still below its rest place, so the rise is seen.
        QVERIFY(popup.y() > restY);
        QTRY_COMPARE_WITH_TIMEOUT(popup.y(), restY, 5000);
        QCOMPARE(popup.x(), area.x() + area.width() - 247 - 1);
        QCOMPARE(popup.SecondsLeft(), 5);
        savePopup(&popup, "popup_screenshot");
        // The countdown reaches 3, then the popup hides itself and emits OnPopupWindowClose
        // exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(popup.SecondsLeft(), 3, 5000);
        savePopup(&popup, "popup_screenshot_countdown"); // the number alone was repainted
        QTRY_VERIFY_WITH_TIMEOUT(!popup.isVisible(), 10000);
        QCOMPARE(closed.count(), 1);
    }

    // The slide's steps are not heard back from the X server, yet the server, the window and the
    // widget agree on where the popup rests, on its first ride and on the next.
    void slideKeepsServerAndWidgetInStep()
    {
        popupWindow popup;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint rest(area.x() + area.width() - 247 - 1, area.y() + area.height() - 143 - 1);
        MoveCounter counter;
        // Installed on the application, so it sees the popup's move events whichever object they
        // go to.
        qApp->installEventFilter(&counter);
        for (int ride = 0; ride < 2; ++ride) {
            popup.ShowScreenshot(
                "jdoe", "Acme Corporation", "main.cpp - editor", Desktop(), 1000, 10);
            counter.window = popup.windowHandle();
            QTRY_COMPARE_WITH_TIMEOUT(popup.pos(), rest, 5000);
            // A short wait lets late replies from the server arrive before the three positions are
            // compared.
            QTest::qWait(50);
            QCOMPARE(kwtest::ServerPosition(popup.windowHandle()->winId()), rest);
            QCOMPARE(popup.windowHandle()->position(), rest);
            QCOMPARE(popup.mapToGlobal(QPoint(0, 0)), rest);
            QTRY_VERIFY_WITH_TIMEOUT(!popup.isVisible(), 10000);
        }
        qApp->removeEventFilter(&counter);
        // About 45 steps a ride; only each ride's first placing may come back.
        QVERIFY2(counter.moves <= 4, qPrintable(QString::number(counter.moves)));
    }

    // A picture of the slide half way up, its steps driven by hand.
    void slideHalfWay()
    {
        popupWindow popup;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int restY = area.y() + area.height() - 143 - 1;
        // Steps too slow to come on their own while the test runs.
        popup.ShowScreenshot(
            "jdoe", "Acme Corporation", "main.cpp - editor", Desktop(), 60000, 1000000);
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // Fifteen hand-driven steps of 5 pixels from a start 10 below the area's bottom: on a
        // 1080-high area at y 0, y is 1080 + 10 - 75 = 1015.
        for (int i = 0; i < 15; ++i)
            popup.AnimationEvent();
        QTest::qWait(100);
        QCOMPARE(popup.y(), area.y() + area.height() + 10 - 15 * 5);
        saveScreen("popup_rising");
        // Runs the rest of the slide by hand so the popup is at rest before it is hidden.
        while (popup.y() > restY)
            popup.AnimationEvent();
        QTest::qWait(100);
        popup.hide();
    }

    // While it slides, the server neither reports the popup's steps nor asks for the rows each
    // step uncovers; the widget still knows where it is at each step.
    void slideStepsAreNotHeardBack()
    {
        popupWindow popup;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        popup.ShowScreenshot(
            "jdoe", "Acme Corporation", "main.cpp - editor", Desktop(), 60000, 1000000);
        QTest::qWait(100); // the map and its first paint
        // Quiet sliding is on once the slide has begun and off again after hide.
        QVERIFY(popup.IsSlidingQuietly());
        // Made after the first paint, so only notices caused by the 25 steps are counted.
        const kwtest::WindowNotices notices(popup.windowHandle()->winId());
        for (int i = 0; i < 25; ++i) {
            popup.AnimationEvent();
            QCoreApplication::processEvents();
        }
        // After 25 steps y is the bottom + 10 - 125, while x is already the rest x.
        const QPoint step(area.x() + area.width() - 247 - 1, area.y() + area.height() + 10 - 25 * 5);
        QCOMPARE(popup.pos(), step);
        kwtest::WindowNotices::settle();
        QCOMPARE(kwtest::ServerPosition(popup.windowHandle()->winId()), step);
        QCOMPARE(notices.seen(XCB_CONFIGURE_NOTIFY), 0);
        QCOMPARE(notices.seen(XCB_PROPERTY_NOTIFY), 0);
        if (kwtest::ServerKeepsPixels())
            QCOMPARE(notices.seen(XCB_EXPOSE), 0);
        popup.hide();
        QVERIFY(!popup.IsSlidingQuietly());
    }

    // However the slide ends, the popup rests where the server has it and hears the server
    // again: another client's move and property change reach it.
    void noticesReturnAfterTheSlide_data()
    {
        QTest::addColumn<QString>("ride");
        QTest::newRow("rise to rest") << "rise";
        QTest::newRow("replaced mid-rise") << "replace rising";
        QTest::newRow("replaced mid-fall") << "replace falling";
        QTest::newRow("hidden mid-rise, shown again") << "hide rising";
        QTest::newRow("preview opened mid-rise") << "preview rising";
    }
    void noticesReturnAfterTheSlide()
    {
        QFETCH(QString, ride);
        popupWindow popup;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Opening the preview narrows the popup to 80 wide, which moves its rest x; the other
        // rides rest at 247 wide.
        const int width = ride == "preview rising" ? 80 : 247;
        const QPoint rest(area.x() + area.width() - width - 1, area.y() + area.height() - 143 - 1);
        // Every show this test makes is expected to return false.
        auto show = [&] {
            return popup.ShowScreenshot(
                "jdoe", "Acme Corporation", "main.cpp - editor", Desktop(), 60000, 1000000);
        };
        // Stops early once the popup is hidden, so a ride that has ended is not stepped further.
        auto steps = [&](int count) {
            for (int i = 0; i < count && popup.isVisible(); ++i) {
                popup.AnimationEvent();
                QCoreApplication::processEvents();
            }
        };
        QVERIFY(!show());
        QTest::qWait(50);
        if (ride == "replace rising" || ride == "hide rising" || ride == "preview rising") {
            // Twelve steps leave it still rising.
            steps(12);
            QVERIFY(popup.y() > rest.y());
        } else if (ride == "replace falling") {
            // A thousand steps bring it to rest; clicking lblClose starts the fall, and five steps
            // later it is still below the rest place.
            steps(1000);
            QTest::mouseClick(popup.findChild<QWidget *>("lblClose"), Qt::LeftButton);
            steps(5);
            QVERIFY(popup.y() > rest.y());
        }
        if (ride.startsWith("replace")) {
            // Replace must report success when handed the same show.
            QVERIFY(popup.Replace(show, [](const QString &) {}, { "close", "show" }));
        } else if (ride == "hide rising") {
            popup.hide();
            QVERIFY(!show());
        } else if (ride == "preview rising") {
            QTest::mouseClick(popup.findChild<QWidget *>("lblLastScreenshot"), Qt::LeftButton);
            QVERIFY(!popup.IsSlidingQuietly());
        }
        QTest::qWait(50);
        // Whatever ended the first slide, a thousand more steps must leave it at rest with quiet
        // sliding off, and the server and the QWindow must agree.
        steps(1000);
        QCOMPARE(popup.pos(), rest);
        QVERIFY(!popup.IsSlidingQuietly());
        QTest::qWait(50);
        QCOMPARE(kwtest::ServerPosition(popup.windowHandle()->winId()), rest);
        QCOMPARE(popup.windowHandle()->position(), rest);

        const kwtest::WindowNotices notices(popup.windowHandle()->winId());
        // 100 left and 50 up from the rest place.
        const QPoint moved = rest - QPoint(100, 50);
        // Moving the window from another connection shows whether the popup hears configure and
        // property notices again.
        kwtest::TouchFromOutside(popup.windowHandle()->winId(), moved);
        QTRY_COMPARE(popup.pos(), moved);
        QTRY_VERIFY(notices.seen(XCB_PROPERTY_NOTIFY) > 0);
        popup.hide();
    }

    // The popup's native window is made once, made ready by the style sheet or at the first
    // show, and is the one every show maps; the widget keeps its own flags.
    void nativeWindowMadeOnce_data()
    {
        QTest::addColumn<bool>("styled");
        QTest::newRow("made ready by its style sheet") << true;
        QTest::newRow("made at the first show") << false;
    }
    void nativeWindowMadeOnce()
    {
        QFETCH(bool, styled);
        kwtest::WindowNotices::settle(); // the windows of earlier cases are gone
        // Made before the popup so any destroy of its native window is counted.
        DestroyCounter counter;
        popupWindow popup;
        if (styled) {
            // Applying the style sheet creates the native window before any show.
            ApplyStyleSheet(&popup, ":/design/mac.qss");
            QCoreApplication::processEvents();
            QVERIFY(popup.testAttribute(Qt::WA_WState_Created));
        }
        // 0 stands for no native window yet.
        const WId prepared = popup.windowHandle() ? popup.windowHandle()->winId() : 0;
        QList<WId> shown;
        for (int show = 0; show < 2; ++show) {
            QVERIFY(!popup.ShowScreenshot(
                "jdoe", "Acme Corporation", "main.cpp - editor", Desktop(), 60000, 1000000));
            QVERIFY(QTest::qWaitForWindowExposed(&popup));
            shown << popup.windowHandle()->winId();
            // The widget's own window id must match its QWindow's on each show.
            QCOMPARE(popup.internalWinId(), shown.last());
            popup.hide();
        }
        kwtest::WindowNotices::settle();
        // No native window was destroyed across two shows and hides; both shows used the same id,
        // and in the styled row the one made before showing.
        QCOMPARE(counter.destroyed, 0);
        QCOMPARE(shown[1], shown[0]);
        if (styled)
            QCOMPARE(shown[0], prepared);
        // The same flags value on the widget and its QWindow.
        QCOMPARE(popup.windowFlags(), Qt::WindowFlags(2061));
        QCOMPARE(popup.windowHandle()->flags(), Qt::WindowFlags(2061));
    }

    void thumbnailOpensThePreview()
    {
        popupWindow popup;
        QSignalSpy closed(&popup, &popupWindow::OnPopupWindowClose);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        popup.ShowScreenshot("jdoe", "Acme Corporation", "main.cpp - editor", Desktop(), 60000, 10);
        // Waits for the popup to rest before clicking the thumbnail.
        QTRY_COMPARE_WITH_TIMEOUT(popup.y(), area.y() + area.height() - 143 - 1, 5000);
        QTest::mouseClick(popup.findChild<QLabel *>("lblLastScreenshot"), Qt::LeftButton);
        // QPointer turns null when the preview is deleted, which is how its closing is detected
        // below.
        QPointer<PreviewWidget> preview = popup.Preview();
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowExposed(preview.data()));
        // The preview covers the whole virtual desktop, every screen together.
        QCOMPARE(preview->geometry(), QGuiApplication::primaryScreen()->virtualGeometry());
        // While the preview is open the popup narrows to 80, and its rest x moves right to keep
        // the same margin.
        QCOMPARE(popup.width(), 80);
        QCOMPARE(popup.x(), area.x() + area.width() - 80 - 1);
        QTest::qWait(300);
        saveScreen("popup_preview");
        savePopup(&popup, "popup_strip");

        // A click on the preview deletes it; the popup then hides and emits its close signal once.
        QTest::mouseClick(preview.data(), Qt::LeftButton);
        QTRY_VERIFY(preview.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!popup.isVisible(), 5000);
        QCOMPARE(closed.count(), 1);
    }

    void otherPopups()
    {
        popupWindow popup;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int restY = area.y() + area.height() - 143 - 1;
        // Memo and message popups rest at the same height as the screenshot one.
        popup.ShowMemo("jdoe", "Acme Corporation",
            "Reviewing the sign-in dialog and writing its tests", "Memo...", 60000, 15);
        QTRY_COMPARE_WITH_TIMEOUT(popup.y(), restY, 5000);
        savePopup(&popup, "popup_memo");
        popup.hide();

        popup.ShowMessage("KestrelWorkshop Team Room", "Screensnap",
            popupWindow::ShortUrlText("https://kw.example/s/Ab3dE"), 60000, 10, true);
        QTRY_COMPARE_WITH_TIMEOUT(popup.y(), restY, 5000);
        savePopup(&popup, "popup_message");
        popup.hide();
    }

    void dialogs()
    {
        // TAB separates a memo's text from its company and FF ends each entry, giving three
        // earlier memos, one of them over two lines.
        const QString TAB(QChar(0x09)), FF(QChar(0x0C));
        SettingsProvider::Instance()->SetValue("PREV_MEMO",
            "Sign-in dialog" + TAB + "Acme Corporation" + FF + "Roster painting\nand icons" + TAB
                + "Acme Corporation" + FF + "Reviewing the memo dialog" + TAB + "Acme Corporation"
                + FF);
        SettingsProvider::Instance()->SetValue("REMIND_MODE", 2);
        Memo memo;
        memo.SetUserInfo("jdoe", "Acme Corporation");
        memo.show();
        saveWidget(&memo, "memo_dialog");
        // Only the memo dialog is hidden after its picture; the others stay up until the test
        // returns and they go out of scope.
        memo.hide();

        StopReminder stop;
        stop.show();
        stop.SetMemo("Reviewing the memo dialog and the notification popup before the release");
        saveWidget(&stop, "stop_reminder");

        RemindDialog remind;
        remind.SetText("Reviewing the memo dialog");
        remind.show();
        saveWidget(&remind, "memo_reminder");

        ExitConfirm exit;
        exit.show();
        saveWidget(&exit, "exit_confirm");
    }
};

KW_TEST_MAIN(TestDialogsDisplay)
#include "tst_dialogsdisplay.moc"
