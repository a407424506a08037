#include "offlinestorage.h"
#include "referenceservice.h"
#include "restapi.h"
#include "smalldisk.h"
#include "storagetestdata.h"
#include "testmain.h"

#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

// A capture for a team the demo member belongs to.
SCREENSHOT_INFO Shot(const QString &memo, int seed)
{
    SCREENSHOT_INFO info = storagetest::Shot(memo, seed);
    info.teamRoomId = kwtest::ReferenceService::DemoTeamIds().first();
    return info;
}

// The value of one part of a multipart body.
QByteArray PartValue(const QByteArray &body, const QByteArray &name)
{
    const QByteArray key = "name=\"" + name + "\"";
    int at = body.indexOf(key);
    if (at < 0)
        return QByteArray();
    at = body.indexOf("\r\n\r\n", at);
    if (at < 0)
        return QByteArray();
    at += 4;
    return body.mid(at, body.indexOf("\r\n--", at) - at);
}

} // namespace

// The upload pass of the offline store against the reference service.
class TestOfflineUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void allUploaded();
    void oneFails_data();
    void oneFails();
    void fullDiskSendsEachOnce();
    void networkDownMidPass();
    void captureDuringPass();
    void passAfterQueuedWrites_data();
    void passAfterQueuedWrites();
    void notSignedIn();
    void emptyStore();
    void serviceUnreachable_data();
    void serviceUnreachable();
    void retryWithoutAnswer();

private:
    // Titles of the diary uploads the service received, in order.
    QStringList ReceivedTitles() const;
    QStringList StoreShots(OfflineStorage &store, int count, const QString &tag);
    // Runs one pass; true when it ended in time.
    bool RunPass(OfflineStorage &store, bool *remaining = nullptr);
    // Called at the start of every upload request with its number (1, 2, ...); answers
    // whether the network is up.
    void OnEachRequest(std::function<bool(int)> hook);
    // Starts the service again and signs in anew (it forgets sign-ins when it stops); the
    // sign-in's answer goes to store, when there is one, as any client's answer does in the
    // window.
    bool RestartAndSignIn(OfflineStorage *store);

    kwtest::ReferenceService m_service;
    RestAPI::SecurityUserInfo m_user;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<OfflineStorage> m_store; // signed in, on m_path
    int m_requests = 0;
};

void TestOfflineUpload::initTestCase()
{
    QVERIFY2(m_service.start(), m_service.output().constData());
    m_service.configureClient();
    RestAPI api(QString::fromLatin1(kwtest::ReferenceService::DemoLogin),
        QString::fromLatin1(kwtest::ReferenceService::DemoPasswordText));
    QSignalSpy ok(&api, &RestAPI::ApiDataOk);
    api.Login();
    QVERIFY(ok.wait(15000));
    m_user = api.GetSecurityUserInfo();
    QVERIFY(!m_user.hashKey.isEmpty());
}

void TestOfflineUpload::init()
{
    m_dir.reset(new QTemporaryDir);
    m_path = m_dir->path() + QStringLiteral("/data/storage.bin");
    QVERIFY(m_service.clearFaults());
    QVERIFY(m_service.clearJournal());
    OnEachRequest([](int) { return true; });
    m_store.reset(new OfflineStorage);
    m_store->SetStorageFile(m_path);
    m_store->SetUserInfo(m_user);
}

void TestOfflineUpload::cleanup()
{
    m_store.reset();
    RestAPI::SetOnlineTest(RestAPI::OnlineTest());
}

QStringList TestOfflineUpload::ReceivedTitles() const
{
    QStringList titles;
    const QList<QJsonObject> entries = m_service.journal();
    for (const QJsonObject &entry : entries) {
        if (!entry.value(QStringLiteral("path"))
                 .toString()
                 .startsWith(QLatin1String("/kwd/diaries/")))
            continue;
        const QByteArray body = QByteArray::fromBase64(
            entry.value(QStringLiteral("bodyBase64")).toString().toLatin1());
        titles << QString::fromLatin1(PartValue(body, "Diary_Title"));
    }
    return titles;
}

QStringList TestOfflineUpload::StoreShots(OfflineStorage &store, int count, const QString &tag)
{
    QStringList memos;
    for (int i = 1; i <= count; ++i) {
        memos << QStringLiteral("%1 shot %2").arg(tag).arg(i);
        if (!store.AddItem(Shot(memos.last(), i)))
            return {};
    }
    return memos;
}

bool TestOfflineUpload::RunPass(OfflineStorage &store, bool *remaining)
{
    QSignalSpy finished(&store, &OfflineStorage::UploadFinished);
    store.Upload();
    if (finished.isEmpty() && !finished.wait(30000))
        return false;
    if (remaining)
        *remaining = finished.first().first().toBool();
    return finished.count() == 1 && !store.IsUploading();
}

void TestOfflineUpload::OnEachRequest(std::function<bool(int)> hook)
{
    m_requests = 0;
    RestAPI::SetOnlineTest([this, hook] { return hook(++m_requests); });
}

bool TestOfflineUpload::RestartAndSignIn(OfflineStorage *store)
{
    if (!m_service.restart())
        return false;
    RestAPI api(QString::fromLatin1(kwtest::ReferenceService::DemoLogin),
        QString::fromLatin1(kwtest::ReferenceService::DemoPasswordText));
    if (store)
        connect(&api, &RestAPI::ServiceReached, store, &OfflineStorage::OnServiceReached);
    QSignalSpy ok(&api, &RestAPI::ApiDataOk);
    api.Login();
    if (!ok.wait(15000))
        return false;
    m_user = api.GetSecurityUserInfo();
    return !m_user.hashKey.isEmpty();
}

void TestOfflineUpload::allUploaded()
{
    OfflineStorage &store = *m_store;
    const QStringList memos = StoreShots(store, 3, QStringLiteral("all"));
    QCOMPARE(memos.size(), 3);

    bool remaining = true;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(!remaining);
    QVERIFY(!store.HasRemaining());
    QVERIFY(!store.IsUploading());
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(ReceivedTitles(), memos);
}

void TestOfflineUpload::oneFails_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("malformed");
    QTest::addColumn<bool>("drop");

    QTest::newRow("500") << 500 << QString() << false << false;
    QTest::newRow("500 with message") << 500 << QStringLiteral("Try later") << false << false;
    QTest::newRow("403") << 403 << QStringLiteral("Not allowed") << false << false;
    QTest::newRow("405") << 405 << QString() << false << false;
    QTest::newRow("malformed answer") << 0 << QString() << true << false;
    QTest::newRow("dropped connection") << 0 << QString() << false << true;
}

void TestOfflineUpload::oneFails()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, malformed);
    QFETCH(bool, drop);

    OfflineStorage &store = *m_store;
    const QStringList memos = StoreShots(store, 3, QStringLiteral("fails"));
    QCOMPARE(memos.size(), 3);
    QByteArray secondRecord;
    {
        // The second record as it lies in the file.
        OfflineStorage probe;
        probe.SetStorageFile(m_dir->path() + QStringLiteral("/probe.bin"));
        QVERIFY(probe.AddItem(Shot(memos.at(1), 2)));
        QFile file(probe.StorageFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        secondRecord = file.readAll().mid(20);
    }

    // The fault is set up just before the second upload goes out.
    OnEachRequest([&](int n) {
        if (n == 2) {
            kwtest::ReferenceService::Fault fault;
            fault.path = QStringLiteral("/kwd/diaries/*");
            fault.status = status;
            fault.withMessage = !message.isEmpty();
            fault.message = message;
            fault.malformed = malformed;
            fault.drop = drop;
            if (!m_service.injectFault(fault))
                qWarning("fault not set");
        }
        return true;
    });

    bool remaining = false;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(remaining);
    QVERIFY(store.HasRemaining());
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("OFFLINESTORAGE000001") + secondRecord);
    file.close();
    QCOMPARE(ReceivedTitles(), memos);

    // The next pass sends the one left, once.
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(!remaining);
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(ReceivedTitles(), memos + QStringList { memos.at(1) });
}

void TestOfflineUpload::fullDiskSendsEachOnce()
{
    kwtest::SmallDisk disk(256);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs needs root");
    m_path = disk.path() + QStringLiteral("/storage.bin");
    OfflineStorage &store = *m_store;
    store.SetStorageFile(m_path);
    const QStringList memos = StoreShots(store, 3, QStringLiteral("full"));
    QCOMPARE(memos.size(), 3);
    // No room for a rewritten copy of the store.
    QVERIFY(disk.fill());

    OnEachRequest([&](int n) {
        if (n == 2 && !m_service.injectFault(QStringLiteral("/kwd/diaries/*"), 500))
            qWarning("fault not set");
        return true;
    });
    bool remaining = false;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(remaining);
    QCOMPARE(ReceivedTitles(), memos);
    const QList<OfflineStorage::ITEM> left = store.ReadItems();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().info.memo, memos.at(1));

    // The next pass sends only the refused one, and the store goes.
    OnEachRequest([](int) { return true; });
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(!remaining);
    QCOMPARE(ReceivedTitles(), memos + QStringList { memos.at(1) });
    QVERIFY(!QFile::exists(m_path));
}

void TestOfflineUpload::networkDownMidPass()
{
    OfflineStorage &store = *m_store;
    const QStringList memos = StoreShots(store, 3, QStringLiteral("down"));
    QCOMPARE(memos.size(), 3);

    OnEachRequest([](int n) { return n < 2; });
    bool remaining = false;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(remaining);
    QCOMPARE(store.GetItemsCount(), 2);
    QCOMPARE(ReceivedTitles(), memos.mid(0, 1));

    OnEachRequest([](int) { return true; });
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(!remaining);
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(ReceivedTitles(), memos);
}

void TestOfflineUpload::captureDuringPass()
{
    // The capture path re-reads the store and adds to it while a pass runs.
    OfflineStorage &store = *m_store;
    const QStringList memos = StoreShots(store, 3, QStringLiteral("during"));
    QCOMPARE(memos.size(), 3);
    const QString added = QStringLiteral("during shot added");
    QList<int> counts;
    bool uploading = true;
    OnEachRequest([&](int n) {
        counts << store.GetItemsCount();
        store.ReadItems();
        uploading = uploading && store.IsUploading();
        if (n == 2) {
            store.AddItem(Shot(added, 9));
            store.Upload(); // a second start while one upload is under way sends nothing
        }
        return true;
    });

    bool remaining = true;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(!remaining);
    QVERIFY(uploading);
    QVERIFY(!QFile::exists(m_path));
    // An accepted capture leaves the file at once.
    QCOMPARE(counts, (QList<int> { 3, 2, 2, 1 }));
    QCOMPARE(ReceivedTitles(), memos + QStringList { added });
}

void TestOfflineUpload::passAfterQueuedWrites_data()
{
    QTest::addColumn<bool>("holdWrite"); // the write is still on the worker as the pass starts
    QTest::addColumn<int>("writeAtRequest"); // 0: before the pass; n: as the n-th upload starts
    QTest::newRow("written before the pass") << false << 0;
    QTest::newRow("write in flight as the pass starts") << true << 0;
    QTest::newRow("written during the pass") << false << 1;
}

void TestOfflineUpload::passAfterQueuedWrites()
{
    // Captures written from the capture path, off the GUI thread: the pass sends every one
    // written before it started, in order, and reads nothing while a write is under way.
    QFETCH(bool, holdWrite);
    QFETCH(int, writeAtRequest);
    OfflineStorage &store = *m_store;
    const QStringList memos = StoreShots(store, 2, QStringLiteral("queued"));
    QCOMPARE(memos.size(), 2);
    const QString added = QStringLiteral("queued shot added");

    QSemaphore gate;
    if (holdWrite)
        OfflineStorage::SetBeforeWriteHook([&gate] { gate.acquire(); });
    auto restore = qScopeGuard([&] {
        gate.release(100);
        store.WaitForWorker();
        OfflineStorage::SetBeforeWriteHook({});
    });
    QList<OfflineStorage::AddResult> results;
    const auto write = [&] {
        store.AddItemAsync(Shot(added, 9), true, this,
            [&results](OfflineStorage::AddResult result) { results << result; });
    };
    OnEachRequest([&](int n) {
        if (n == writeAtRequest)
            write();
        return true;
    });

    QSignalSpy finished(&store, &OfflineStorage::UploadFinished);
    if (writeAtRequest == 0)
        write();
    store.Upload();
    if (holdWrite) {
        QTest::qWait(200);
        QCOMPARE(m_requests, 0);
        QVERIFY(store.IsUploading());
        gate.release();
    }
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(results, QList<OfflineStorage::AddResult> { OfflineStorage::AddResult::Stored });
    QCOMPARE(ReceivedTitles(), memos + QStringList { added });
    QVERIFY(!QFile::exists(m_path));
}

void TestOfflineUpload::notSignedIn()
{
    OfflineStorage store;
    store.SetStorageFile(m_path);
    QCOMPARE(StoreShots(store, 2, QStringLiteral("anonymous")).size(), 2);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    bool remaining = false;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(remaining);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QVERIFY(ReceivedTitles().isEmpty());
}

void TestOfflineUpload::emptyStore()
{
    OfflineStorage &store = *m_store;
    bool remaining = true;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(!remaining);
    QVERIFY(!store.HasRemaining());
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(m_requests, 0);
}

void TestOfflineUpload::serviceUnreachable_data()
{
    QTest::addColumn<int>("stopAt"); // the upload request the service is stopped before
    QTest::newRow("gone before the pass") << 1;
    QTest::newRow("gone during the pass") << 2;
}

void TestOfflineUpload::serviceUnreachable()
{
    // Connections refused: the pass ends at the first one with every capture left as it was
    // (none counted as refused), starts nothing while the service is gone, and sends the rest
    // in order once an answer of the service says it is back.
    QFETCH(int, stopAt);
    OfflineStorage &store = *m_store;
    store.SetRetryDelays(600000, 600000); // no try of its own while the test runs
    const QStringList memos = StoreShots(store, 3, QStringLiteral("gone"));
    QCOMPARE(memos.size(), 3);
    int due = 0;
    connect(&store, &OfflineStorage::PassDue, this, [&] {
        ++due;
        store.SetUserInfo(m_user);
        store.Upload();
    });
    OnEachRequest([&](int n) {
        if (n == stopAt)
            m_service.stop();
        return true;
    });

    bool remaining = false;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(remaining);
    QVERIFY(store.ServiceDown());
    QVERIFY(store.PassWaiting());
    QCOMPARE(m_requests, stopAt);
    QCOMPARE(store.GetItemsCount(), 3 - (stopAt - 1));

    // Another start while the service is gone reads and sends nothing.
    QSignalSpy finished(&store, &OfflineStorage::UploadFinished);
    store.Upload();
    QVERIFY(!store.IsUploading());
    QVERIFY(store.PassWaiting());

    QVERIFY(RestartAndSignIn(&store));
    QVERIFY(!store.ServiceDown());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && !store.IsUploading(), 30000);
    QCOMPARE(finished.last().first().toBool(), false);
    QVERIFY(due >= 1);
    QVERIFY(!store.PassWaiting());
    QVERIFY(!QFile::exists(m_path));
    // Each capture arrived once, in the order taken.
    QCOMPARE(ReceivedTitles(), memos);
}

void TestOfflineUpload::retryWithoutAnswer()
{
    // With no answer from anywhere, the store tries again by itself after a while: one capture
    // is sent (and refused at the door), the others are not read.
    OfflineStorage &store = *m_store;
    store.SetRetryDelays(100, 200);
    QCOMPARE(StoreShots(store, 3, QStringLiteral("retry")).size(), 3);
    m_service.stop();
    auto restart = qScopeGuard([&] {
        m_store.reset(); // no more tries of its own
        QVERIFY(RestartAndSignIn(nullptr));
    });
    bool remaining = false;
    QVERIFY(RunPass(store, &remaining));
    QVERIFY(remaining);
    QCOMPARE(m_requests, 1);

    QSignalSpy due(&store, &OfflineStorage::PassDue);
    QSignalSpy finished(&store, &OfflineStorage::UploadFinished);
    connect(&store, &OfflineStorage::PassDue, this, [&] { store.Upload(); });
    QVERIFY(due.wait(30000));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(m_requests, 2);
    QVERIFY(store.PassWaiting());
    QCOMPARE(store.GetItemsCount(), 3);
}

KW_TEST_MAIN(TestOfflineUpload)
#include "tst_offlineupload.moc"
