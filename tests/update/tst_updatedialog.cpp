// The update check, offer and download against the reference service, which offers a real
// package built here: the weekly check, the offer, the download with its checks and the hand-over
// to the desktop, and every way a download ends without installing.
#include "actionlog.h"
#include "debpackage.h"
#include "fake/fakedesktopopener.h"
#include "referenceservice.h"
#include "restapi.h"
#include "settingsprovider.h"
#include "testmain.h"
#include "updatechecker.h"
#include "updatedialog.h"
#include "updatefile.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using kwtest::ReferenceService;

// Path of the offered file on the service; journal(FilePath) counts its downloads, and the fault
// and delay helpers target it.
const char FilePath[] = "/kwd/updates/files/kestrelworkshop-client-1.1.deb";

// Answers every critical message box that comes up with OK and keeps its texts.
class MessageWatcher : public QObject
{
public:
    // A message box runs its own event loop, so the 20 ms timer keeps firing while the box is
    // open, and clicking OK lets that loop return.
    MessageWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                // Each box is kept as "<title> / <text>", the form that endings() compares
                // against.
                m_seen << box->windowTitle() + " / " + box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start(20);
    }
    QStringList m_seen;

private:
    QTimer m_timer;
};

} // namespace

// Drives UpdateChecker and its dialog against one reference service started for the whole run.
// init() builds a fresh checker, two RestAPI clients and a fake desktop opener before each test,
// and cleanup() destroys them.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

private:
    ReferenceService m_service;
    QTemporaryDir m_dir;
    QString m_served; // the file the service offers as the update
    // A real package named UpdateFile::PackageName at version 1.1, built once and written back to
    // m_served before each test.
    QByteArray m_goodPackage;
    // Both clients are handed to the checker; only m_side's log lines are recorded, in m_sideLog.
    std::unique_ptr<RestAPI> m_side;
    std::unique_ptr<RestAPI> m_roster;
    ActionLog m_log;
    // Points at the opener that init() moves into m_checker, so tests can read and steer it.
    FakeDesktopOpener *m_opener = nullptr;
    std::unique_ptr<UpdateChecker> m_checker;
    // Records StartDownloadUpdate as "start", StopDownloadUpdate as "stop" and the dialog's quit
    // action as "quit", in the order they happen.
    QStringList m_events;
    QStringList m_sideLog;

    updateDialog &dialog() { return m_checker->Dialog(); }
    template <typename T> T *child(const char *name) { return dialog().findChild<T *>(name); }
    QString fileUrl() const { return m_service.apiUrl() + FilePath; }
    // The cache location lies under the folder that KW_TEST_MAIN's TempXdg exported as
    // XDG_CACHE_HOME.
    QString downloadPath() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + "/update/update.deb";
    }

    // Overwrites the file handed to the service with --update-file in initTestCase().
    void serve(const QByteArray &bytes)
    {
        QFile file(m_served);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Builds the package in m_dir and reads it back; the result is empty when the build failed.
    QByteArray package(const QString &name, const QString &version)
    {
        QFile file(kwtest::BuildDeb(m_dir.path(), name, version));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Shows the offer directly, without an update query: the current version is "1.0", the offered
    // one is "1.1", and url is the download address.
    void offer(const QString &url)
    {
        RestAPI::UpdateInfo info;
        info.version = "1.1";
        info.url = QUrl(url);
        dialog().OfferUpdate(RestAPI::SecurityUserInfo(), info, "1.0", "1.1");
    }

    // Requests to the file path that the service has journaled since the last clearJournal().
    int fileRequests() const { return m_service.journal(FilePath).size(); }

private slots:
    void initTestCase()
    {
        // Installs an online test that always answers true, so no test depends on the machine's
        // own network state.
        RestAPI::SetOnlineTest([] { return true; });
        QVERIFY(m_dir.isValid());
        m_served = m_dir.filePath("served.deb");
        m_goodPackage = package(UpdateFile::PackageName, "1.1");
        QVERIFY(!m_goodPackage.isEmpty());
        // The service offers version 1.1 and serves m_served as its file; if it fails to start,
        // its output becomes the failure message.
        QVERIFY2(
            m_service.start(QString(), { "--update-version", "1.1", "--update-file", m_served }),
            m_service.output().constData());
    }

    void init()
    {
        // Client settings, faults, the journal and the served file are reset before each test, so
        // no test sees another test's setup.
        m_service.configureClient();
        QVERIFY(m_service.clearFaults());
        QVERIFY(m_service.clearJournal());
        serve(m_goodPackage);
        QFile::remove(downloadPath());
        // 30 days back is more than a week, so a sign-in check asks for updates unless a test sets
        // another date; endings() expects this same date when it stays unchanged.
        SettingsProvider::Instance()->SetUpdateDate(QDate::currentDate().addDays(-30));
        m_events.clear();
        m_sideLog.clear();
        m_side = std::make_unique<RestAPI>(QString(), QString());
        m_roster = std::make_unique<RestAPI>(QString(), QString());
        connect(m_side.get(), &RestAPI::NetworkManagerLogSignal, this,
            [this](const QString &line) { m_sideLog << line; });
        auto opener = std::make_unique<FakeDesktopOpener>();
        m_opener = opener.get();
        m_checker = std::make_unique<UpdateChecker>(*m_side, *m_roster, m_log, std::move(opener));
        connect(m_checker.get(), &UpdateChecker::StartDownloadUpdate, this,
            [this] { m_events << "start"; });
        connect(m_checker.get(), &UpdateChecker::StopDownloadUpdate, this,
            [this] { m_events << "stop"; });
        // The dialog's quit action only records "quit", so the test run keeps going.
        dialog().SetQuit([this] { m_events << "quit"; });
    }

    void cleanup()
    {
        // The checker is destroyed first, because it was built holding references to m_side and
        // m_roster.
        m_checker.reset();
        m_side.reset();
        m_roster.reset();
    }

    // The check asks only when the last date is unset or more than seven days back: 8 days asks, 7
    // days does not.
    void weeklyCheck_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("asks");
        QTest::newRow("never") << QDate() << true;
        QTest::newRow("8 days ago") << QDate::currentDate().addDays(-8) << true;
        QTest::newRow("7 days ago") << QDate::currentDate().addDays(-7) << false;
    }

    void weeklyCheck()
    {
        QFETCH(QDate, last);
        QFETCH(bool, asks);
        SettingsProvider::Instance()->SetUpdateDate(last);
        m_checker->CheckOnSignIn();
        // The log line is checked without waiting, so the query must be sent during CheckOnSignIn
        // itself.
        QCOMPARE(m_sideLog.contains("Send update query"), asks);
        if (!asks)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(dialog().isVisible(), 10000);
        const QList<QJsonObject> sent = m_service.journal("/kwd/updates/:var");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value("query").toString(), QString("Update_OS=Linux"));
        // An answer alone is no reason to wait another week.
        QCOMPARE(SettingsProvider::Instance()->GetSettings().updateDate, last);
    }

    // The 30-day-old date set by init() makes the sign-in check ask, and the offer appears.
    void offerShowsBothVersions()
    {
        m_checker->CheckOnSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(dialog().isVisible(), 10000);
        QCOMPARE(dialog().windowTitle(), QString("Optional update"));
        QCOMPARE(dialog().windowModality(), Qt::ApplicationModal);
        QCOMPARE(child<QLabel>("label")->text(),
            QString("New version of KestrelWorkshop - Team Room is available.\n\n"
                    "Current version 1.0 - available version 1.1"));
        // Whatever the font, the offer is never cut off by the fixed window size.
        QVERIFY(dialog().rect().contains(child<QLabel>("label")->geometry()));
        QVERIFY(child<QPushButton>("btnUpdate")->isVisible());
        QVERIFY(!child<QProgressBar>("downloadProgress")->isVisible());
        QVERIFY(m_events.isEmpty());
        // Showing the offer must not start any download.
        QCOMPARE(fileRequests(), 0);
        const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
        QDir().mkpath(folder);
        QVERIFY(dialog().grab().save(folder + "/update-offer.png"));
    }

    void equalVersionOffersNothing()
    {
        // The client runs as 1.1 against a service that offers 1.1.
        QCoreApplication::setApplicationVersion("1.1");
        const QDate last = QDate::currentDate().addDays(-8);
        SettingsProvider::Instance()->SetUpdateDate(last);
        m_checker->CheckOnSignIn();
        // qWaitFor is used instead of a QTRY macro, so the version is put back before any check
        // can fail and leak 1.1 into later tests.
        const bool answered
            = QTest::qWaitFor([this] { return m_sideLog.contains("ApiDataOk emitted"); }, 10000);
        QCoreApplication::setApplicationVersion("1.0");
        QVERIFY(answered);
        QVERIFY(!dialog().isVisible());
        QCOMPARE(SettingsProvider::Instance()->GetSettings().updateDate, last);
    }

    void updateInstalls()
    {
        m_checker->CheckOnSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(dialog().isVisible(), 10000);
        child<QPushButton>("btnUpdate")->click();
        // "start" is emitted on the click itself; "quit" comes only after the download and the
        // hand-over to the opener.
        QCOMPARE(m_events, QStringList { "start" });
        QTRY_COMPARE_WITH_TIMEOUT(m_events, (QStringList { "start", "quit" }), 10000);
        QCOMPARE(m_opener->Opened(), QStringList { downloadPath() });
        QFile file(downloadPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_goodPackage);
        // The 0x7077 mask keeps QFileDevice's owner, group and other bits and drops the
        // ReadUser/WriteUser/ExeUser bits, so the file must be exactly 0600.
        QCOMPARE(file.permissions() & QFileDevice::Permissions(0x7077),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The folder holding the download must be exactly 0700.
        QCOMPARE(QFileInfo(QFileInfo(downloadPath()).path()).permissions()
                & QFileDevice::Permissions(0x7077),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A completed download, unlike a mere answer to the query, moves the update date to today.
        QCOMPARE(SettingsProvider::Instance()->GetSettings().updateDate, QDate::currentDate());
        // The dialog stays disabled after it hands the package over.
        QVERIFY(!dialog().isEnabled());
        QCOMPARE(fileRequests(), 1);
    }

    void downloadInProgress()
    {
        // A 3-second delay keeps the download running while the downloading state is checked and a
        // screenshot is taken.
        QVERIFY(m_service.injectDelay(FilePath, 3000));
        offer(fileUrl());
        child<QPushButton>("btnUpdate")->click();
        QCOMPARE(
            child<QLabel>("label")->text(), QString("Download last version...\nPlease wait..."));
        QVERIFY(!child<QPushButton>("btnUpdate")->isVisible());
        QVERIFY(child<QProgressBar>("downloadProgress")->isVisible());
        QVERIFY(dialog().IsDownloading());
        // Progress is set by hand to half, so the screenshot shows a half-filled bar.
        dialog().DownloadProgress(512, 1024);
        const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
        QDir().mkpath(folder);
        QVERIFY(dialog().grab().save(folder + "/update-download.png"));
        // Cancel ends the delayed download before the next test starts.
        child<QPushButton>("btnCancel")->click();
    }

    // The bar shows recv*100/total, truncated: 2 of 3 gives 66. A total of 0, an unknown total, or
    // recv above total leaves the value from the preceding 300-of-1000 call, which is 30.
    void progress_data()
    {
        QTest::addColumn<int>("recv");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("shown");
        QTest::newRow("half") << 512 << 1024 << 50;
        QTest::newRow("truncated") << 2 << 3 << 66;
        QTest::newRow("all") << 1024 << 1024 << 100;
        QTest::newRow("total 0") << 0 << 0 << 30;
        QTest::newRow("total unknown") << 100 << -1 << 30;
        QTest::newRow("more than total") << 2048 << 1024 << 30;
    }

    void progress()
    {
        QFETCH(int, recv);
        QFETCH(int, total);
        QFETCH(int, shown);
        // This first call sets a known value of 30, so ignored updates can be told apart from a
        // reset to 0.
        dialog().DownloadProgress(300, 1000);
        dialog().DownloadProgress(recv, total);
        QCOMPARE(child<QProgressBar>("downloadProgress")->value(), shown);
    }

    // How a download ends when nothing is installed.
    void endings_data()
    {
        // setup prepares the service, the URL or the opener; action lists the clicks in order;
        // events is the expected m_events; message says whether one error box appears; dateToday
        // says whether the update date moves to today; requests is the number of file downloads
        // that reach the service.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("dateToday");
        QTest::addColumn<int>("requests");
        // back: cancelling the offer only stops; downloadCancelled: a started download is stopped
        // once; failed: a download that fails reports stop twice.
        const QStringList none;
        const QStringList back { "stop" };
        const QStringList downloadCancelled { "start", "stop" };
        const QStringList failed { "start", "stop", "stop" };
        QTest::newRow("cancel before download") << ""
                                                << "cancel" << back << false << true << 0;
        // Closing the offer window, unlike Cancel, sends no stop and keeps the old date.
        QTest::newRow("close before download") << ""
                                               << "close" << none << false << false << 0;
        QTest::newRow("cancel during download")
            << "slow"
            << "update,cancel" << downloadCancelled << false << true << 1;
        QTest::newRow("close during download")
            << "slow"
            << "update,close" << downloadCancelled << false << true << 1;
        QTest::newRow("server error") << "500"
                                      << "update" << failed << true << true << 1;
        QTest::newRow("refused") << "403"
                                 << "update" << failed << true << true << 1;
        QTest::newRow("another package") << "name"
                                         << "update" << failed << true << true << 1;
        QTest::newRow("another version") << "version"
                                         << "update" << failed << true << true << 1;
        QTest::newRow("not a package") << "garbage"
                                       << "update" << failed << true << true << 1;
        // Plain HTTP and another host are refused before any request reaches the service, so
        // requests is 0, yet the error box still appears.
        QTest::newRow("plain HTTP") << "http"
                                    << "update" << failed << true << true << 0;
        QTest::newRow("another host") << "host"
                                      << "update" << failed << true << true << 0;
        // With the opener reporting failure, the downloaded file must still be gone and the error
        // box shown.
        QTest::newRow("no installer") << "noopen"
                                      << "update" << failed << true << true << 1;
    }

    void endings()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QStringList, events);
        QFETCH(bool, message);
        QFETCH(bool, dateToday);
        QFETCH(int, requests);
        // The date that init() set; rows with dateToday false expect it unchanged.
        const QDate before = QDate::currentDate().addDays(-30);
        QString url = fileUrl();
        if (setup == "slow")
            QVERIFY(m_service.injectDelay(FilePath, 2000));
        else if (setup == "500" || setup == "403")
            QVERIFY(m_service.injectFault(FilePath, setup.toInt()));
        else if (setup == "name")
            serve(package("other-tool", "1.1"));
        else if (setup == "version")
            serve(package(UpdateFile::PackageName, "1.2"));
        else if (setup == "garbage")
            serve("!<arch>\nnot a package\n");
        else if (setup == "http")
            url.replace("https://", "http://");
        else if (setup == "host")
            url.replace("127.0.0.1", "localhost");
        else if (setup == "noopen")
            m_opener->SetResult(false);

        // Created before offer(), so an error box is answered as soon as it shows.
        MessageWatcher watcher;
        offer(url);
        for (const QString &step : action.split(',')) {
            if (step == "update")
                child<QPushButton>("btnUpdate")->click();
            else if (step == "cancel")
                child<QPushButton>("btnCancel")->click();
            else if (step == "close")
                dialog().close();
            // In a multi-step action, the next step waits until the delayed download has reached
            // the service, so cancel or close really happens during the download.
            if (step == "update" && action != "update")
                QTRY_COMPARE_WITH_TIMEOUT(fileRequests(), 1, 5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialog().isVisible(), 10000);
        // A short wait lets late signals, such as a second "stop", arrive before m_events is
        // compared.
        QTest::qWait(100);
        QCOMPARE(m_events, events);
        QCOMPARE(watcher.m_seen,
            message ? QStringList { "Update error / Error on downloading lastest update!" }
                    : QStringList());
        QCOMPARE(SettingsProvider::Instance()->GetSettings().updateDate,
            dateToday ? QDate::currentDate() : before);
        QCOMPARE(fileRequests(), requests);
        // No ending may leave a partial or rejected file behind.
        QVERIFY(!QFile::exists(downloadPath()));
        QVERIFY(!dialog().IsDownloading());
        // Only the noopen row may have reached the opener.
        if (setup != "noopen")
            QVERIFY(m_opener->Opened().isEmpty());
    }

    // A failed download must not leave its disabled state, hidden button or bar value behind for
    // the next offer.
    void laterOfferStartsAfresh()
    {
        MessageWatcher watcher;
        QVERIFY(m_service.injectFault(FilePath, 500));
        offer(fileUrl());
        child<QPushButton>("btnUpdate")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog().isVisible(), 10000);
        offer(fileUrl());
        QVERIFY(dialog().isEnabled());
        QVERIFY(child<QPushButton>("btnUpdate")->isVisible());
        QVERIFY(!child<QProgressBar>("downloadProgress")->isVisible());
        QCOMPARE(child<QProgressBar>("downloadProgress")->value(), 0);
        // The injected fault covers one request by default, so this second download succeeds and
        // ends in "quit".
        child<QPushButton>("btnUpdate")->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains("quit"), 10000);
    }
};

KW_TEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
