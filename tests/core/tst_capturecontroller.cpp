#include "capturecontroller.h"
#include "fake/fakedesktopcapture.h"
#include "intervals.h"
#include "sessionfixture.h"
#include "testmain.h"

#include <QBuffer>
#include <QLabel>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <thread>

Q_DECLARE_METATYPE(FakeDesktopCapture::Failure)

namespace {

// A desktop whose grab waits until the test lets it finish.
class GatedCapture : public FakeDesktopCapture
{
public:
    QImage GrabDesktop() override
    {
        m_gate.acquire();
        return FakeDesktopCapture::GrabDesktop();
    }
    void Open() { m_gate.release(); }

private:
    QSemaphore m_gate;
};

} // namespace

// Captures from the timer to the upload or the store, without the window.
class TestCaptureController : public QObject
{
    Q_OBJECT

    struct Sent
    {
        QString memo;
        int ticket;
    };

    std::unique_ptr<SessionFixture> f;
    std::unique_ptr<CaptureController> c;
    FakeDesktopCapture m_desktop;
    QList<Sent> m_sent;

    // Asks for a capture and waits for its picture.
    bool Grab()
    {
        QSignalSpy ready(c.get(), &CaptureController::CaptureReady);
        c->GetScreenshot();
        return ready.wait(5000);
    }

    // Starts tracking with a memo; uploads are recorded instead of sent.
    void Start()
    {
        connect(&f->session, &TrackingSession::TrackingChanged, c.get(),
            &CaptureController::OnTrackingChanged);
        c->SetUploader([this](const SCREENSHOT_INFO &info, int ticket) {
            m_sent << Sent { info.memo, ticket };
        });
        QVERIFY(f->session.Start("Alpha", 7));
    }

    // One capture with this memo, saved until it is handed to the uploader or the store.
    void CaptureWithMemo(const QString &memo)
    {
        f->session.SetMemo(memo, 0);
        const int sent = m_sent.size();
        QSignalSpy stored(c.get(), &CaptureController::ScreenshotSaved);
        QVERIFY(Grab());
        c->SaveScreenshot();
        QTRY_VERIFY(m_sent.size() > sent || !stored.isEmpty());
    }

    // The action log's lines from the first one that holds from.
    QStringList LogLinesFrom(const QString &from)
    {
        QStringList lines;
        for (const QString &line : f->LogText().split("\r\n", Qt::SkipEmptyParts)) {
            if (line.contains(from) || !lines.isEmpty())
                lines << line;
        }
        return lines;
    }

    QStringList StoredMemos()
    {
        QStringList memos;
        for (const OfflineStorage::ITEM &item : f->storage.ReadItems())
            memos << item.info.memo;
        return memos;
    }

private slots:
    void initTestCase()
    {
        RestAPI::SetOnlineTest([] { return true; });
        NetworkChecker::SetOnlineTest([] { return true; });
        SettingsProvider::Instance()->GetSettings();
        SessionFixture::Set("/service/ApiUrl", "https://127.0.0.1:9");
        SessionFixture::Set("ENABLE_SNAPSHOTS", false);
    }

    void init()
    {
        f = std::make_unique<SessionFixture>();
        f->session.SignIn("ann");
        c = std::make_unique<CaptureController>(
            f->misc, f->session, f->api, f->storage, f->network, f->popup, f->log);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        m_desktop.SetDesktop(picture);
        c->SetDesktopCapture(&m_desktop);
        m_sent.clear();
    }

    void cleanup()
    {
        SessionFixture::Set("ENABLE_SNAPSHOTS", false);
        c.reset();
        f.reset();
    }

    void nineOrElevenMinutes()
    {
        c->SetDesktopCapture(nullptr);
        Start();
        QCOMPARE(c->ScreenshotTimer().interval(), Intervals::ScreenshotFirst);
        QSet<int> seen;
        for (int i = 0; i < 64; ++i) {
            c->GetScreenshot();
            seen << c->ScreenshotTimer().interval();
        }
        QCOMPARE(seen, QSet<int>({ 540000, 660000 }));
        f->session.Stop();
        QVERIFY(!c->ScreenshotTimer().isActive());
    }

    void captureKeepsThePngAndAPreview()
    {
        // Larger than the preview, with rows that all differ.
        QImage picture(1280, 720, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        }
        m_desktop.SetDesktop(picture);
        Start();
        QByteArray uploaded;
        c->SetUploader([&](const SCREENSHOT_INFO &info, int) { uploaded = info.pngBytes; });
        f->session.SetMemo("Alpha", 0);
        QVERIFY(Grab());
        const SCREENSHOT_INFO &info = f->misc.ScreenshotInfo();
        QVERIFY(info.picture.width() <= 320 * qApp->devicePixelRatio());
        QCOMPARE(info.picture.height() * 16, info.picture.width() * 9);
        c->SaveScreenshot();
        QTRY_VERIFY(!uploaded.isEmpty());
        QCOMPARE(QImage::fromData(uploaded, "PNG").convertToFormat(QImage::Format_RGB888),
            picture.convertToFormat(QImage::Format_RGB888));
        // Once handed on, the record keeps only what "Last snapshot" shows.
        QVERIFY(info.pngBytes.isEmpty());
        QVERIFY(!info.picture.isNull());
        QCOMPARE(m_desktop.GrabCount(), 1);
    }

    void answersFindTheirCaptures_data()
    {
        QTest::addColumn<bool>("firstOk");
        QTest::addColumn<bool>("secondOk");
        QTest::addColumn<bool>("secondAnsweredFirst");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("later one answered first, earlier fails")
            << false << true << true << QStringList { "first" };
        QTest::newRow("later one fails first") << true << false << true << QStringList { "second" };
        QTest::newRow("in order, earlier fails")
            << false << true << false << QStringList { "first" };
        QTest::newRow("both fail, out of order")
            << false << false << true << QStringList { "second", "first" };
    }
    void answersFindTheirCaptures()
    {
        QFETCH(bool, firstOk);
        QFETCH(bool, secondOk);
        QFETCH(bool, secondAnsweredFirst);
        QFETCH(QStringList, stored);
        Start();
        CaptureWithMemo("first");
        CaptureWithMemo("second");
        QCOMPARE(m_sent.size(), 2);
        QCOMPARE(c->UploadsInFlight(), 2);
        QSignalSpy saved(c.get(), &CaptureController::ScreenshotSaved);
        if (secondAnsweredFirst) {
            c->UploadAnswered(secondOk, m_sent.at(1).ticket);
            c->UploadAnswered(firstOk, m_sent.at(0).ticket);
        } else {
            c->UploadAnswered(firstOk, m_sent.at(0).ticket);
            c->UploadAnswered(secondOk, m_sent.at(1).ticket);
        }
        QCOMPARE(StoredMemos(), stored);
        QCOMPARE(c->UploadsInFlight(), 0);
        QTRY_COMPARE(saved.count(), 2);
        // A repeated or unknown failure stores nothing more.
        c->UploadAnswered(false, m_sent.at(0).ticket);
        c->UploadAnswered(false, 0);
        QCOMPARE(StoredMemos(), stored);
    }

    void noNetworkAsTheUploadStarts()
    {
        Start();
        c->SetUploader([this](const SCREENSHOT_INFO &, int) { c->NetworkFailed(); });
        QSignalSpy saved(c.get(), &CaptureController::ScreenshotSaved);
        f->session.SetMemo("offline", 0);
        QVERIFY(Grab());
        c->SaveScreenshot();
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(StoredMemos(), QStringList { "offline" });
        // Outside an upload a network failure leaves the store alone.
        c->NetworkFailed();
        QCOMPARE(StoredMemos(), QStringList { "offline" });
    }

    // Without network the capture is written off the GUI thread; the store's answer gives the
    // cache status and the log lines.
    void storeAnswer_data()
    {
        QTest::addColumn<int>("stored"); // records already in the store
        QTest::addColumn<bool>("folderInTheWay"); // the store's path is a folder
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("after");
        QTest::newRow("stored") << 0 << false << "Writing to cache..."
                                << QStringList { "Try to work with cache", "Work with cache",
                                       "Work with cache - ok" }
                                << 1;
        QTest::newRow("full") << 12 << false << "Cache is full"
                              << QStringList { "Try to work with cache",
                                     "Work with cache was failed" }
                              << 12;
        QTest::newRow("cannot be written") << 0 << true << "Cache can not be written"
                                           << QStringList { "Try to work with cache",
                                                  "Work with cache", "Work with cache was failed" }
                                           << 0;
    }
    void storeAnswer()
    {
        QFETCH(int, stored);
        QFETCH(bool, folderInTheWay);
        QFETCH(QString, status);
        QFETCH(QStringList, lines);
        QFETCH(int, after);
        if (folderInTheWay) {
            const QString folder = f->dir.filePath("store-folder");
            QVERIFY(QDir().mkpath(folder));
            f->storage.SetStorageFile(folder);
        }
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        SCREENSHOT_INFO old;
        QBuffer png(&old.pngBytes);
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        for (int i = 0; i < stored; ++i)
            QVERIFY(f->storage.AddItem(old));
        Start();
        NetworkChecker::SetOnlineTest([] { return false; });
        auto restore = qScopeGuard([] { NetworkChecker::SetOnlineTest([] { return true; }); });
        f->session.SetMemo("offline", 0);
        QSignalSpy saved(c.get(), &CaptureController::ScreenshotSaved);
        QVERIFY(Grab());
        c->SaveScreenshot();
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(saved.first().first().toBool(), false);
        QCOMPARE(f->session.Status(), RosterManager::STATUS_CACHED);
        QCOMPARE(f->session.CacheStatusText(), status);
        QCOMPARE(f->storage.GetItemsCount(), after);
        // The status change follows the store's answer.
        lines << "User status was changed: Kestrel Team Room - " + status + "(ann)";
        const QStringList logged = LogLinesFrom("Try to work with cache");
        QVERIFY2(logged.size() == lines.size(), qPrintable(logged.join(" / ")));
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(logged.at(i).endsWith(lines.at(i)), qPrintable(logged.at(i)));
        QVERIFY(m_sent.isEmpty());
    }

    // A capture while the previous one's store write is still under way: the store's count
    // waits for that write, so the capture goes behind it instead of ahead.
    void captureBehindAStoreWriteInFlight()
    {
        QSemaphore gate;
        OfflineStorage::SetBeforeWriteHook([&gate] { gate.acquire(); });
        auto restore = qScopeGuard([&] {
            gate.release(100);
            f->storage.WaitForWorker();
            OfflineStorage::SetBeforeWriteHook({});
            NetworkChecker::SetOnlineTest([] { return true; });
        });
        Start();
        QSignalSpy saved(c.get(), &CaptureController::ScreenshotSaved);
        NetworkChecker::SetOnlineTest([] { return false; });
        f->session.SetMemo("offline", 0);
        QVERIFY(Grab());
        c->SaveScreenshot();
        NetworkChecker::SetOnlineTest([] { return true; });
        f->session.SetMemo("online again", 0);
        QVERIFY(Grab());
        c->SaveScreenshot();
        QTest::qWait(100);
        QVERIFY(saved.isEmpty());
        QVERIFY(m_sent.isEmpty());

        gate.release(2);
        QTRY_COMPARE(saved.count(), 2);
        QVERIFY(m_sent.isEmpty());
        QCOMPARE(StoredMemos(), (QStringList { "offline", "online again" }));
        QCOMPARE(f->session.CacheStatusText(), QString("Uploading cache..."));
    }

    // Captures stored while the service cannot be reached: the store's pass waits, and starts
    // once the service answers again, unless time is no longer tracked by then.
    void storePassWaitsForTheService_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::newRow("tracking") << true;
        QTest::newRow("stopped meanwhile") << false;
    }

    void storePassWaitsForTheService()
    {
        QFETCH(bool, tracking);
        auto restore = qScopeGuard([] { NetworkChecker::SetOnlineTest([] { return true; }); });
        Start();
        f->storage.OnServiceReached(false);
        NetworkChecker::SetOnlineTest([] { return false; });
        CaptureWithMemo("offline");
        NetworkChecker::SetOnlineTest([] { return true; });
        QSignalSpy finished(&f->storage, &OfflineStorage::UploadFinished);
        CaptureWithMemo("behind");
        QVERIFY(f->storage.PassWaiting());
        QVERIFY(!f->storage.IsUploading());
        QVERIFY(m_sent.isEmpty());
        QCOMPARE(StoredMemos(), (QStringList { "offline", "behind" }));
        // Logged as when the pass starts at once.
        const QStringList lines { "Some screens in cache", "Current show was added to cache",
            "Try to upload", "Upload thread was runned", "Upload thread was runned normal" };
        const QStringList logged = LogLinesFrom(lines.first());
        QVERIFY2(logged.size() >= lines.size(), qPrintable(logged.join(" / ")));
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(logged.at(i).endsWith(lines.at(i)), qPrintable(logged.at(i)));

        if (!tracking)
            f->session.Stop();
        f->storage.OnServiceReached(true);
        QVERIFY(!f->storage.PassWaiting());
        QCoreApplication::processEvents(); // the word that the pass is due is queued
        QCOMPARE(f->storage.IsUploading() || !finished.isEmpty(), tracking);
        if (tracking) // not signed in: the service refuses both, and both stay
            QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(StoredMemos(), (QStringList { "offline", "behind" }));
    }

    // A capture taken while the previous one is still on show: each is saved once (or not
    // at all when discarded), never the later one twice.
    void captureWhileThePreviousIsOnShow_data()
    {
        QTest::addColumn<bool>("discardFirst");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("first kept") << false << QStringList { "first", "second" };
        QTest::newRow("first discarded") << true << QStringList { "second" };
    }
    void captureWhileThePreviousIsOnShow()
    {
        QFETCH(bool, discardFirst);
        QFETCH(QStringList, sent);
        SessionFixture::Set("ENABLE_SNAPSHOTS", true);
        Start();
        connect(&f->popup, &popupWindow::OnPopupWindowClose, c.get(),
            &CaptureController::SaveScreenshot);
        f->session.SetMemo("first", 0);
        QVERIFY(Grab());
        QVERIFY(f->popup.isVisible());
        if (discardFirst)
            c->Discarded();
        f->session.SetMemo("second", 0);
        QVERIFY(Grab());
        QVERIFY(f->popup.isVisible());
        f->popup.hide();
        const auto memos = [this] {
            QStringList m;
            for (const Sent &s : qAsConst(m_sent))
                m << s.memo;
            return m;
        };
        QTRY_COMPARE(memos(), sent);
        QTest::qWait(100);
        QCOMPARE(memos(), sent);
    }

    // A desktop that cannot be grabbed: said in the log and the popup, nothing saved, and its
    // counts go with the next capture at its usual time.
    void failedGrab_data()
    {
        QTest::addColumn<FakeDesktopCapture::Failure>("failure");
        QTest::newRow("no picture at all") << FakeDesktopCapture::Failure::NoPicture;
        QTest::newRow("broken off after the first rows") << FakeDesktopCapture::Failure::BrokenOff;
    }
    void failedGrab()
    {
        QFETCH(FakeDesktopCapture::Failure, failure);
        SessionFixture::Set("ENABLE_SNAPSHOTS", true);
        Start();
        QList<SCREENSHOT_INFO> uploads;
        c->SetUploader([&](const SCREENSHOT_INFO &info, int) { uploads << info; });
        connect(&f->popup, &popupWindow::OnPopupWindowClose, c.get(),
            &CaptureController::SaveScreenshot);
        f->session.SetMemo("Alpha", 0);
        f->input->Add(3, 5);
        f->misc.OnCaptureEventsTimer();

        m_desktop.SetFailure(failure);
        QSignalSpy failed(c.get(), &CaptureController::CaptureFailed);
        QSignalSpy enabled(c.get(), &CaptureController::LastSnapshotEnabled);
        c->GetScreenshot();
        QVERIFY(failed.wait(5000));
        QVERIFY(f->LogText().contains("the desktop could not be captured"));
        QVERIFY(f->popup.isVisible());
        QCOMPARE(f->popup.Mode(), int(popupWindow::ModeText));
        QCOMPARE(f->popup.findChild<QLabel *>("lblPopupText")->text(),
            QString("The desktop could not be captured"));
        QCOMPARE(enabled.last().at(0).toBool(), false);
        f->popup.hide();
        c->SaveScreenshot();
        QTest::qWait(50);
        QVERIFY(uploads.isEmpty());
        QVERIFY(StoredMemos().isEmpty());
        QVERIFY(c->ScreenshotTimer().isActive());
        QVERIFY(QSet<int>({ 540000, 660000 }).contains(c->ScreenshotTimer().interval()));

        m_desktop.SetFailure(FakeDesktopCapture::Failure::None);
        f->input->Add(1, 1);
        f->misc.OnCaptureEventsTimer();
        QVERIFY(Grab());
        f->popup.hide();
        QTRY_COMPARE(uploads.size(), 1);
        QVERIFY(!uploads.at(0).pngBytes.isEmpty());
        QCOMPARE(uploads.at(0).mouseTotal, 4);
        QCOMPARE(uploads.at(0).keyboardTotal, 6);
    }

    // The snapshots setting as it stands at each capture: a change in between is honoured.
    void snapshotsSettingChangedBetweenCaptures_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("turned off") << true;
        QTest::newRow("turned on") << false;
    }
    void snapshotsSettingChangedBetweenCaptures()
    {
        QFETCH(bool, before);
        SessionFixture::Set("ENABLE_SNAPSHOTS", before);
        Start();
        f->session.SetMemo("Alpha", 0);
        QVERIFY(Grab());
        QCOMPARE(f->popup.isVisible(), before);
        f->popup.hide();
        SessionFixture::Set("ENABLE_SNAPSHOTS", !before);
        QVERIFY(Grab());
        QCOMPARE(f->popup.isVisible(), !before);
        f->popup.hide();
    }

    // Another desktop back end is set while a grab reads the current one: it is set once
    // that grab is done with it.
    void backEndChangedDuringAGrab()
    {
        struct Desktop : GatedCapture
        {
            QImage GrabDesktop() override
            {
                QImage picture = GatedCapture::GrabDesktop();
                done = true;
                return picture;
            }
            std::atomic<bool> done { false };
        } desktop;
        QImage picture(64, 48, QImage::Format_RGB32);
        desktop.SetDesktop(picture);
        c->SetDesktopCapture(&desktop);
        Start();
        QSignalSpy ready(c.get(), &CaptureController::CaptureReady);
        c->GetScreenshot();
        std::thread opener([&desktop] {
            QThread::msleep(100);
            desktop.Open();
        });
        c->SetDesktopCapture(&m_desktop);
        const bool doneBefore = desktop.done;
        opener.join();
        QVERIFY(doneBefore);
        QVERIFY(ready.wait(5000));
        // The next capture reads the new one.
        QVERIFY(Grab());
        QVERIFY(!f->misc.ScreenshotInfo().pngBytes.isEmpty());
    }

    void grabLandingAfterStop_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("still tracking") << false;
        QTest::newRow("stopped meanwhile") << true;
    }
    void grabLandingAfterStop()
    {
        QFETCH(bool, stop);
        GatedCapture desktop;
        QImage picture(64, 48, QImage::Format_RGB32);
        desktop.SetDesktop(picture);
        c->SetDesktopCapture(&desktop);
        Start();
        QSignalSpy enabled(c.get(), &CaptureController::LastSnapshotEnabled);
        QSignalSpy ready(c.get(), &CaptureController::CaptureReady);
        c->GetScreenshot();
        if (stop)
            f->session.Stop();
        desktop.Open();
        QVERIFY(ready.wait(5000));
        QVERIFY(!enabled.isEmpty());
        QCOMPARE(enabled.last().at(0).toBool(), !stop);
    }
};

KW_TEST_MAIN(TestCaptureController)
#include "tst_capturecontroller.moc"
