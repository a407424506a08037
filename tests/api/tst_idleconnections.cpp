/*
 * Tests the watcher that counts a network manager's replies and reports, through Released, when
 * the manager has had no reply alive for its idle time. init starts the shared canned server once,
 * gives every request the same small answer, and builds a fresh proxy-less manager whose watcher
 * comes from IdleConnections::Of with the idle time cut to 100 ms. Get sends one request, hands
 * its reply to Track before waiting for it, and returns the reply so the test chooses when it is
 * destroyed. A reply stays counted in InFlight until it is destroyed, and only then can the idle
 * timer start.
 */
#include "cannedhttpserver.h"
#include "idleconnections.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestIdleConnections : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void oneWatcherPerManager();
    void releasedOnlyWhenIdle();
    void connectionKeptOrOpenedAnew_data();
    void connectionKeptOrOpenedAnew();

private:
    // A GET through the manager, counted by its watcher, waited for.
    std::unique_ptr<QNetworkReply> Get(const QString &path);

    CannedHttpServer m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    IdleConnections *m_idle = nullptr;
};

void TestIdleConnections::init()
{
    // The server object outlives each test function, so a zero port means it has not been started
    // yet and it is started just once.
    if (!m_server.port())
        QVERIFY(m_server.start());
    m_server.setHandler([](const CannedHttpServer::Request &) {
        CannedHttpServer::Response response;
        response.body = "<response/>";
        return response;
    });
    m_manager = std::make_unique<QNetworkAccessManager>();
    // Requests go straight to the local server, so its connection count shows the connections this
    // manager opened.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_idle = IdleConnections::Of(m_manager.get());
    // Shortened from KeepAliveMs (10000), so the 250 ms and 400 ms waits below outlast the idle
    // time.
    m_idle->IdleTimer().setInterval(100);
}

std::unique_ptr<QNetworkReply> TestIdleConnections::Get(const QString &path)
{
    std::unique_ptr<QNetworkReply> reply(
        m_manager->get(QNetworkRequest(QUrl(m_server.baseUrl() + path))));
    // Tracked before waiting, so a reply that finishes at once is still counted.
    m_idle->Track(reply.get());
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A finished signal sent before the spy existed would never be seen, and waiting for it would
    // take the full 5 s.
    if (!reply->isFinished())
        finished.wait(5000);
    return reply;
}

void TestIdleConnections::oneWatcherPerManager()
{
    // A second call for the same manager gives the same watcher, which is a child of that manager;
    // another manager gets its own.
    QCOMPARE(IdleConnections::Of(m_manager.get()), m_idle);
    QCOMPARE(m_idle->parent(), m_manager.get());
    QNetworkAccessManager other;
    QVERIFY(IdleConnections::Of(&other) != m_idle);
    QCOMPARE(IdleConnections::KeepAliveMs, 10000);
}

// Counted until the reply is gone, finished or not; the idle time starts with the last one.
void TestIdleConnections::releasedOnlyWhenIdle()
{
    QSignalSpy released(m_idle, &IdleConnections::Released);
    auto first = Get("/a");
    auto second = Get("/b");
    QVERIFY(first->isFinished() && second->isFinished());
    // Both replies have finished and both are still counted, because the count drops only when a
    // reply is destroyed.
    QCOMPARE(m_idle->InFlight(), 2);
    first.reset();
    QCOMPARE(m_idle->InFlight(), 1);
    // One reply is still alive, so the timer has not started, and 250 ms, more than the 100 ms
    // interval, passes with no release.
    QVERIFY(!m_idle->IdleTimer().isActive());
    QTest::qWait(250);
    QCOMPARE(released.count(), 0);

    second.reset();
    QCOMPARE(m_idle->InFlight(), 0);
    // The count reaching zero is what starts the idle timer.
    QVERIFY(m_idle->IdleTimer().isActive());
    // A new request in the idle time holds the release off until it is gone too.
    auto third = Get("/c");
    // Tracking a new reply stops the running timer.
    QVERIFY(!m_idle->IdleTimer().isActive());
    QTest::qWait(250);
    QCOMPARE(released.count(), 0);
    third.reset();
    // With the third reply destroyed the timer runs again and Released comes once, about 100 ms
    // later.
    QVERIFY(released.wait(2000));
    QCOMPARE(released.count(), 1);
    QCOMPARE(m_idle->InFlight(), 0);
}

void TestIdleConnections::connectionKeptOrOpenedAnew_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("connections");
    // With no pause the second request is expected to reuse the kept connection; a 400 ms pause
    // outlasts the 100 ms idle time, so it opens a second one.
    QTest::newRow("next request within the idle time") << 0 << 1;
    QTest::newRow("next request after the idle time") << 400 << 2;
}

void TestIdleConnections::connectionKeptOrOpenedAnew()
{
    QFETCH(int, pauseMs);
    QFETCH(int, connections);
    // The server counts connections across all test functions, so only the difference is compared.
    const int before = m_server.connections();
    // The returned reply is a temporary, destroyed at the end of this statement, so the count is
    // back at zero before the pause starts.
    QCOMPARE(Get("/one")->error(), QNetworkReply::NoError);
    QTest::qWait(pauseMs);
    QCOMPARE(Get("/two")->error(), QNetworkReply::NoError);
    QCOMPARE(m_server.connections() - before, connections);
}

QTEST_MAIN(TestIdleConnections)
#include "tst_idleconnections.moc"
