/*
 * Runs end-to-end chat tests against live servers. initTestCase starts the reference service and,
 * if Prosody is installed, also a Prosody server loaded with the service's demo accounts and TLS
 * files. Each test maps its row's kind to a Server through server(). It then opens real clients
 * through connectAs, which requires TLS with certificate checks. Prosody rows skip themselves when
 * m_prosodyRunning is false, so service rows still run without Prosody. Results are awaited
 * through QSignalSpy with timeouts, because QXmppClient connects and delivers asynchronously.
 */
#include "prosodyserver.h"
#include "referenceservice.h"
#include "testmain.h"

#include <QSslCertificate>
#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>

#include <memory>

using kwtest::ProsodyServer;
using kwtest::ReferenceService;

// Two members chat one to one over XMPP with TLS verified against the service's CA, first
// through the reference service's own chat server, then through Prosody.
class TestServiceChat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBetweenTwoClients_data();
    void messageBetweenTwoClients();
    void refusedSignIn_data();
    void refusedSignIn();
    void untrustedCertificateRefused();
    void messageFromTheServerItself();

private:
    // Where a client connects: the TCP host and port, plus the XMPP domain used in the client's
    // JID and in every recipient address.
    struct Server
    {
        QString host;
        quint16 port;
        QString domain;
    };
    // Maps a row's kind to a Server; any kind other than "prosody" means the reference service.
    Server server(const QString &kind);
    // Only starts the connection and returns at once, so callers must poll isConnected or wait for
    // an error signal.
    std::unique_ptr<QXmppClient> connectAs(
        const Server &s, const QString &user, const QString &password, bool trustCa = true);

    ReferenceService m_service;
    ProsodyServer m_prosody;
    // Set only when Prosody is installed and started.
    bool m_prosodyRunning = false;
};

void TestServiceChat::initTestCase()
{
    // QSignalSpy stores arguments as QVariant, so these argument types must be registered before
    // any spy is made.
    qRegisterMetaType<QXmppMessage>();
    qRegisterMetaType<QXmppClient::Error>();
    // The service's output becomes the failure message, so a failed start shows why.
    QVERIFY2(m_service.start(), m_service.output().constData());
    // Without Prosody the setup still succeeds, and the Prosody rows skip later.
    if (!ProsodyServer::IsInstalled())
        return;
    // Prosody gets the same demo logins and passwords, so one set of credentials works on both
    // servers.
    QMap<QString, QString> accounts;
    for (const QString &login : ReferenceService::DemoLogins())
        accounts.insert(login, ReferenceService::DemoPassword(login));
    // Prosody reuses the service's server certificate and key, which is why clients that trust the
    // service CA also accept Prosody.
    const QString tls = QDir(m_service.dataDir()).filePath("tls/");
    m_prosodyRunning
        = m_prosody.start(m_service.chatDomain(), tls + "server.pem", tls + "server.key", accounts);
    // A failed Prosody start only warns, with its output and log, so the service rows still run.
    if (!m_prosodyRunning)
        qWarning("prosody did not start: %s\n%s", m_prosody.output().constData(),
            m_prosody.log().constData());
}

TestServiceChat::Server TestServiceChat::server(const QString &kind)
{
    if (kind == "prosody")
        return { "localhost", m_prosody.port(), m_prosody.domain() };
    return { "localhost", m_service.xmppPort(), m_service.chatDomain() };
}

std::unique_ptr<QXmppClient> TestServiceChat::connectAs(
    const Server &s, const QString &user, const QString &password, bool trustCa)
{
    auto client = std::make_unique<QXmppClient>();
    QXmppConfiguration config;
    config.setHost(s.host);
    config.setPort(s.port);
    config.setDomain(s.domain);
    config.setUser(user);
    config.setPassword(password);
    config.setResource("test");
    config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    // Certificate errors end the connection and nothing reconnects, so a refused handshake or
    // sign-in shows up as an error signal.
    config.setIgnoreSslErrors(false);
    config.setAutoReconnectionEnabled(false);
    // With trustCa false only the system CA bundle is trusted, not the service CA that signed the
    // server certificate.
    if (trustCa)
        config.setCaCertificates(QSslCertificate::fromPath(m_service.caFile()));
    else
        config.setCaCertificates(QSslCertificate::fromPath("/etc/ssl/certs/ca-certificates.crt"));
    QXmppPresence presence(QXmppPresence::Available);
    client->connectToServer(config, presence);
    return client;
}

void TestServiceChat::messageBetweenTwoClients_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // Mixes XML metacharacters with non-ASCII characters, so the body must survive escaping both
    // ways through the server.
    QTest::newRow("reference service") << "service" << QString("Hello Omar <3 & \u00e9\u263a");
    // An empty body must arrive as an empty body.
    QTest::newRow("reference service, empty body") << "service" << QString();
    QTest::newRow("prosody") << "prosody" << QString("Hello through Prosody \u00e9");
}

void TestServiceChat::messageBetweenTwoClients()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    if (kind == "prosody" && !m_prosodyRunning)
        QSKIP("prosody is not installed or did not start");
    const Server s = server(kind);

    auto dana = connectAs(s, "dana", ReferenceService::DemoPassword("dana"));
    auto omar = connectAs(s, "omar", ReferenceService::DemoPassword("omar"));
    // Connecting is asynchronous, so both clients are polled for up to 15 seconds before anything
    // is sent.
    QTRY_VERIFY_WITH_TIMEOUT(dana->isConnected() && omar->isConnected(), 15000);
    QVERIFY(dana->isAuthenticated() && omar->isAuthenticated());

    // The spy is created after both clients are online, so only messages sent from here on are
    // counted.
    QSignalSpy received(omar.get(), &QXmppClient::messageReceived);
    dana->sendMessage("omar@" + s.domain, text);
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 10000);
    const QXmppMessage message = received.first().first().value<QXmppMessage>();
    // from() carries the full JID with its resource, so only the bare-JID prefix is checked.
    QVERIFY2(message.from().startsWith("dana@" + s.domain), qPrintable(message.from()));
    QCOMPARE(message.body(), text);

    // and back
    QSignalSpy back(dana.get(), &QXmppClient::messageReceived);
    omar->sendMessage("dana@" + s.domain, "reply");
    QTRY_VERIFY_WITH_TIMEOUT(!back.isEmpty(), 10000);
    QCOMPARE(back.first().first().value<QXmppMessage>().body(), QString("reply"));
    dana->disconnectFromServer();
    omar->disconnectFromServer();
}

void TestServiceChat::refusedSignIn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("service, wrong password") << "service"
                                             << "dana"
                                             << "wrong";
    QTest::newRow("service, unknown user") << "service"
                                           << "nobody"
                                           << "nobody-pass";
    QTest::newRow("prosody, wrong password") << "prosody"
                                             << "dana"
                                             << "wrong";
}

void TestServiceChat::refusedSignIn()
{
    QFETCH(QString, kind);
    QFETCH(QString, user);
    QFETCH(QString, password);
    if (kind == "prosody" && !m_prosodyRunning)
        QSKIP("prosody is not installed or did not start");
    // A wrong password and an unknown user must both end in an error signal without
    // authentication.
    auto client = connectAs(server(kind), user, password);
    QSignalSpy error(client.get(), &QXmppClient::error);
    QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 15000);
    QVERIFY(!client->isAuthenticated());
}

void TestServiceChat::untrustedCertificateRefused()
{
    auto client
        = connectAs(server("service"), "dana", ReferenceService::DemoPassword("dana"), false);
    QSignalSpy error(client.get(), &QXmppClient::error);
    QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 15000);
    QVERIFY(!client->isAuthenticated());
}

void TestServiceChat::messageFromTheServerItself()
{
    const Server s = server("service");
    auto lena = connectAs(s, "lena", ReferenceService::DemoPassword("lena"));
    QTRY_VERIFY_WITH_TIMEOUT(lena->isConnected(), 15000);
    QSignalSpy received(lena.get(), &QXmppClient::messageReceived);
    // Sent by the service itself, so the sender is expected to be the bare domain, with no user
    // part.
    QVERIFY(m_service.sendChatMessageFromServer("lena", "Maintenance at 18:00"));
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 10000);
    const QXmppMessage message = received.first().first().value<QXmppMessage>();
    QCOMPARE(message.from(), s.domain);
    QCOMPARE(message.body(), QString("Maintenance at 18:00"));

    // No client is signed in as raj, so the send is expected to report false.
    QVERIFY(!m_service.sendChatMessageFromServer("raj", "nobody is there"));
}

KW_TEST_MAIN(TestServiceChat)
#include "tst_servicechat.moc"
