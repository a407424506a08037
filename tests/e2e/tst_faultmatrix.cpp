// The diary upload against a fault matrix: the whole client tracks time against the service,
// one upload meets a fault, and every capture still reaches the service exactly once. Each
// capture is told apart by the desktop colour painted while it was taken.
#include "intervals.h"
#include "offlinestorage.h"
#include "privatexvfb.h"
#include "referenceservice.h"
#include "rosterwindow.h"
#include "settingsprovider.h"
#include "testmain.h"
#include "ui_rosterwindow.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

#include <X11/Xlib.h>

namespace {

// Each capture's colour: red 0x80, the capture's number in green and blue.
unsigned long Pixel(int n)
{
    return 0x800000ul | (ulong(n & 0xff) << 8) | ulong((n >> 8) & 0xff);
}

// The number painted in a desktop picture, or -1 when the sampled pixel is no painted colour.
int Painted(const QImage &desktop)
{
    if (desktop.isNull())
        return -1;
    const QRgb c = desktop.pixel(desktop.width() - 4, 4);
    if (qRed(c) != 0x80)
        return -1;
    return qGreen(c) | (qBlue(c) << 8);
}

} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT

    kwtest::ReferenceService m_service;
    std::unique_ptr<RosterWindow> m_window;
    Display *m_display = nullptr;
    int m_colour = 0;
    QList<int> m_taken; // colours of the captures taken
    int m_saved = 0; // captures answered or stored
    int m_grabs = 0; // captures started whose picture has not arrived yet
    QHash<QString, int> m_received; // colour of each picture file on the service
    QTimer m_boxCloser; // a message box of the client must not hold the test up

    RosterWindow &w() { return *m_window; }

    // A new colour on the whole desktop background.
    void Paint()
    {
        ++m_colour;
        const Window root = DefaultRootWindow(m_display);
        XSetWindowBackground(m_display, root, Pixel(m_colour));
        XClearWindow(m_display, root);
        XSync(m_display, False);
    }

    // Colours of the captures the service stored. Each picture is read once: the checks poll
    // this, and a poll that reads every picture again would outlast its own timeout.
    QList<int> Received()
    {
        QList<int> colours;
        QDirIterator it(m_service.dataDir() + "/diaries", { "*.png" }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            int colour = m_received.value(file, -1);
            if (colour < 0) {
                colour = Painted(QImage(file));
                if (colour >= 0) // else not written whole yet
                    m_received.insert(file, colour);
            }
            colours << colour;
        }
        return colours;
    }

    // A fresh diary folder on the service.
    void ClearReceived()
    {
        QDir(m_service.dataDir() + "/diaries").removeRecursively();
        m_received.clear();
    }

    // Takes one capture now, on a colour of its own, and waits until it is being saved, or with
    // settled, until it has its answer or is stored.
    bool Capture(bool settled)
    {
        // Not on top of a capture that came on its own (a capture started while another is on
        // show takes that one's place in the client; this test is about uploads): its popup is
        // gone and the next one is not due before this one is on its way.
        if (!QTest::qWaitFor(
                [&] {
                    return m_grabs == 0 && w().Popup().isHidden()
                        && w().ScreenshotTimer().remainingTime() > 2000;
                },
                20000))
            return false;
        const int before = m_taken.size();
        Paint();
        w().ScreenshotTimer().start(1);
        if (!QTest::qWaitFor([&] { return m_taken.size() > before; }, 20000))
            return false;
        // The popup goes, then the capture is encoded and sent or stored.
        if (!QTest::qWaitFor([&] { return w().Popup().isHidden(); }, 20000))
            return false;
        return !settled || QTest::qWaitFor([&] { return m_saved >= m_taken.size(); }, 20000);
    }

    // A new client, signed in and tracking time, its captures' colours recorded.
    void StartTracking()
    {
        m_taken.clear();
        m_saved = 0;
        m_grabs = 0;
        Paint(); // a capture that comes on its own has a colour too
        m_window = std::make_unique<RosterWindow>();
        connect(&w().ScreenshotTimer(), &QTimer::timeout, this, [this] {
            if (w().IsTracking())
                ++m_grabs;
        });
        // A grab that lands after tracking stopped is dropped by the client: not taken.
        connect(&w(), &RosterWindow::CaptureReady, this, [this] {
            m_grabs = std::max(0, m_grabs - 1);
            if (w().IsTracking())
                m_taken << Painted(w().Misc().ScreenshotInfo().picture.toImage());
        });
        connect(&w(), &RosterWindow::ScreenshotSaved, this, [this] { ++m_saved; });
        SignInAndTrack();
    }

    // Signs the client in and starts tracking time.
    void SignInAndTrack()
    {
        AuthDialog &auth = w().Misc().SignInDialog();
        QSignalSpy signedIn(&auth, &AuthDialog::OnAuthComplete);
        w().ShowSignIn();
        auth.findChild<QLineEdit *>("txtLoginName")->setText("dana");
        auth.findChild<QLineEdit *>("txtLoginPassword")->setText("dana-pass");
        auth.on_btnLogIn_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(w().Form()->btnTimeControl->isEnabled(), 15000);
        w().move(40, 40); // clear of the sampled corner

        // Tracking starts once the teams are there.
        QTRY_VERIFY_WITH_TIMEOUT(w().Form()->cmbCurrentCompany->count() > 0, 15000);
        for (int i = 0; i < 40 && !w().IsTracking(); ++i) {
            w().on_btnTimeControl_released();
            if (!w().IsTracking())
                QTest::qWait(250);
        }
        QVERIFY(w().IsTracking());
        Memo &memo = w().Misc().MemoDialog();
        QTRY_VERIFY(memo.isVisible());
        memo.findChild<QPlainTextEdit *>("txtMemo")->setPlainText("fault matrix");
        QTest::mouseClick(memo.findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        QTRY_VERIFY(memo.isHidden());
    }

    // Stops tracking and waits until every capture taken is sent or stored.
    bool StopAndSettle()
    {
        w().StopTrackingTime();
        return QTest::qWaitFor(
            [&] { return m_grabs == 0 && w().Popup().isHidden() && m_saved >= m_taken.size(); },
            30000);
    }

    static QList<int> Sorted(QList<int> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }

    static qint64 ResidentKb()
    {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        connect(&m_boxCloser, &QTimer::timeout, this, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                qWarning() << "message box closed:" << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_boxCloser.start(100);
        KW_REQUIRE_DISPLAY();
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
        QVERIFY(m_service.start());
        SettingsProvider::Instance()->GetSettings();
        m_service.configureClient();
        SettingsProvider::Instance()->SetValue("CONFIRM_AT_EXIT", false);
    }

    void cleanupTestCase()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    void cleanup()
    {
        m_window.reset();
        RestAPI::SetRequestStall(Intervals::RequestStall);
        OfflineStorage(nullptr, OfflineStorage::DefaultStorageFile()).Clear();
        m_service.clearFaults();
    }

    void eachCaptureExactlyOnce_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("stallMs"); // how long the client waits for an answer
        QTest::addColumn<int>("okBefore"); // uploads answered before the fault is set
        QTest::addColumn<int>("captures");
        QTest::addColumn<bool>("needsOwnAnswer");
        QTest::newRow("403") << 403 << false << false << 0 << 0 << 0 << 3 << false;
        QTest::newRow("405") << 405 << false << false << 0 << 0 << 0 << 3 << false;
        QTest::newRow("500") << 500 << false << false << 0 << 0 << 0 << 3 << false;
        QTest::newRow("malformed") << 0 << true << false << 0 << 0 << 0 << 3 << false;
        QTest::newRow("dropped") << 0 << false << true << 0 << 0 << 0 << 3 << false;
        // A later upload is answered while an earlier one still waits for its 500.
        QTest::newRow("delay then 500") << 500 << false << false << 6000 << 0 << 1 << 4 << true;
        // The client gives up before the service answers (and the service stores nothing).
        QTest::newRow("delay past the stall timeout")
            << 500 << false << false << 5000 << 2000 << 0 << 3 << false;
    }

    void eachCaptureExactlyOnce()
    {
        QFETCH(int, status);
        QFETCH(bool, malformed);
        QFETCH(bool, drop);
        QFETCH(int, delayMs);
        QFETCH(int, stallMs);
        QFETCH(int, okBefore);
        QFETCH(int, captures);
        QFETCH(bool, needsOwnAnswer);
        if (stallMs > 0)
            RestAPI::SetRequestStall(stallMs);
        QVERIFY(m_service.clearJournal());
        ClearReceived();

        StartTracking();
        if (QTest::currentTestFailed())
            return;

        kwtest::ReferenceService::Fault fault;
        fault.path = "/kwd/diaries/:var";
        fault.status = status;
        fault.malformed = malformed;
        fault.drop = drop;
        fault.delayMs = delayMs;
        for (int i = 0; i < captures; ++i) {
            if (i == okBefore) {
                if (okBefore > 0) // the earlier uploads have their answers
                    QTRY_VERIFY_WITH_TIMEOUT(Received().size() >= okBefore, 10000);
                QVERIFY(m_service.injectFault(fault));
            }
            // Uploads overlap only where the row is about a later one answered first.
            QVERIFY2(Capture(!needsOwnAnswer), qPrintable(QString("capture %1").arg(i + 1)));
        }
        for (int colour : qAsConst(m_taken))
            QVERIFY2(colour > 0, "a capture without its painted colour");

        // Everything taken arrives once; nothing stays in the store.
        QTRY_COMPARE_WITH_TIMEOUT(Sorted(Received()), Sorted(m_taken), 30000);
        QVERIFY(StopAndSettle());
        QTRY_COMPARE_WITH_TIMEOUT(Sorted(Received()), Sorted(m_taken), 10000);
        QCOMPARE(OfflineStorage(nullptr, OfflineStorage::DefaultStorageFile()).GetItemsCount(), 0);
    }

    // A stretch of a work day (KW_WORKDAY_SECONDS, 45 by default; 480 is a whole day at the
    // test's time scale): every simulated hour the service goes away for a quarter of an hour
    // (every call fails), and half-way through it is stopped and started again. Every capture
    // still arrives once.
    void workDay()
    {
        const int seconds = qEnvironmentVariableIntValue("KW_WORKDAY_SECONDS") > 0
            ? qEnvironmentVariableIntValue("KW_WORKDAY_SECONDS")
            : 45;
        ClearReceived();
        StartTracking();
        if (QTest::currentTestFailed())
            return;
        QTimer painter; // captures come on their own: the colour changes every second
        connect(&painter, &QTimer::timeout, this, [this] { Paint(); });
        Paint();
        painter.start(1000);

        kwtest::ReferenceService::Fault away;
        away.path = "/kwd/*";
        away.status = 503;
        away.count = 1000000;
        const int hour = std::min(60, seconds / 2);
        QElapsedTimer clock;
        clock.start();
        qint64 firstRss = -1;
        bool restarted = false;
        for (int at = hour / 3; at < seconds; at += hour) {
            QTest::qWait(int(std::max<qint64>(0, at * 1000 - clock.elapsed())));
            if (firstRss < 0)
                firstRss = ResidentKb();
            if (!restarted && clock.elapsed() > seconds * 500) {
                // Stopped, so connections are refused; the service forgets every sign-in when
                // it stops, so the user signs in again once it is back.
                restarted = true;
                m_service.stop();
                QTest::qWait(hour * 250);
                QVERIFY(m_service.restart());
                QVERIFY(StopAndSettle());
                w().SignOut();
                SignInAndTrack();
                if (QTest::currentTestFailed())
                    return;
            } else {
                QVERIFY(m_service.injectFault(away));
                QTest::qWait(hour * 250);
                QVERIFY(m_service.clearFaults());
            }
        }
        QTest::qWait(int(std::max<qint64>(0, seconds * 1000 - clock.elapsed())));

        // The service is up: the next capture empties the store.
        QTRY_VERIFY_WITH_TIMEOUT(
            OfflineStorage(nullptr, OfflineStorage::DefaultStorageFile()).GetItemsCount() == 0
                && !m_taken.isEmpty() && Sorted(Received()) == Sorted(m_taken),
            60000);
        painter.stop();
        QVERIFY(StopAndSettle());
        QTRY_COMPARE_WITH_TIMEOUT(Sorted(Received()), Sorted(m_taken), 10000);
        QCOMPARE(OfflineStorage(nullptr, OfflineStorage::DefaultStorageFile()).GetItemsCount(), 0);
        qInfo("work day: %d s, %d captures, %d outages, resident memory %lld kB after the first "
              "hour, %lld kB at the end",
            seconds, int(m_taken.size()), (seconds - hour / 3 + hour - 1) / hour, firstRss,
            ResidentKb());
    }
};

KW_TEST_MAIN_PRIVATE_X(TestFaultMatrix, "-screen", "0", "1280x800x24")
#include "tst_faultmatrix.moc"
