/*
 * Runs the chat controller end to end as dana, with omar connecting as a separate XMPP client.
 * Each test gets a fresh controller and action log from init, and cleanup signs out and waits for
 * the disconnect. Chat traffic goes to the reference service by default; useServer retargets both
 * the setting the controller reads and the port the peers use. It can point at Prosody when that
 * is installed, or at a TcpProxy that can drop connections. Messages are observed through
 * ShowBalloon signals, the open windows and their text views, and the history files.
 */
#include "actionlog.h"
#include "chatcontroller.h"
#include "chathistoryfile.h"
#include "chatwindowdialog.h"
#include "intervals.h"
#include "privatexvfb.h"
#include "prosodyserver.h"
#include "referenceservice.h"
#include "settingsprovider.h"
#include "tcpproxy.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSslCertificate>
#include <QTextEdit>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>

#include <memory>

using kwtest::ProsodyServer;
using kwtest::ReferenceService;

// The chat controller signed in as dana against the reference service and Prosody, with omar as
// an independent XMPP peer: routing, balloons, windows, offline delivery and reconnection.
class TestChatController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exchange_data();
    void exchange();
    void broadcastFromTheServer();
    void messageKeptWhileSignedOut();
    void droppedConnectionComesBack();
    void untrustedServerRefused_data();
    void untrustedServerRefused();
    void conversationsAndUnknownSenders();

private:
    // Sets the chosen port both in m_port for peer clients and in the /service/ChatPort setting.
    void useServer(const QString &kind, quint16 port = 0);
    // The connection is started but not finished on return; callers must wait for isConnected
    // before sending.
    std::unique_ptr<QXmppClient> peer(const QString &user);
    void signIn();
    QString viewText(ChatWindowDialog *window) const
    {
        return window->findChild<QTextEdit *>("chatText")->toPlainText();
    }

    ReferenceService m_service;
    ProsodyServer m_prosody;
    // Stays false when Prosody is absent or failed to start; the Prosody row of exchange is then
    // skipped.
    bool m_prosodyRunning = false;
    // Chat port from the last useServer call; peer connects to it, so it must point at the same
    // server as the controller.
    quint16 m_port = 0;
    QTemporaryDir m_logDir;
    // Recreated by init for every test function, as is m_chat.
    std::unique_ptr<ActionLog> m_log;
    // Built once in initTestCase: team room 10 with omar as its only member.
    RosterManager m_roster;
    std::unique_ptr<ChatController> m_chat;
    RosterManager::ROSTER_ITEM m_omar;
};

void TestChatController::initTestCase()
{
    // QSignalSpy needs the type registered to store messageReceived arguments, which exchange
    // reads back with value<QXmppMessage>.
    qRegisterMetaType<QXmppMessage>();
    QVERIFY2(m_service.start(), m_service.output().constData());
    m_service.configureClient();
    // Prosody uses the service's TLS files and the same demo passwords, so the same client setup
    // and CA work against either server.
    if (ProsodyServer::IsInstalled()) {
        QMap<QString, QString> accounts;
        for (const char *login : { "dana", "omar" })
            accounts.insert(login, ReferenceService::DemoPassword(login));
        const QString tls = QDir(m_service.dataDir()).filePath("tls/");
        m_prosodyRunning = m_prosody.start(
            m_service.chatDomain(), tls + "server.pem", tls + "server.key", accounts);
    }
    // Member 2 in room 10; the history path and window lookups for omar are keyed on these values.
    m_omar.memberId = 2;
    m_omar.roomId = 10;
    m_omar.fullName = "Omar Haddad";
    m_omar.userName = "omar";
    RosterManager::ROSTER_GROUP team;
    team.roomId = 10;
    team.name = "Team";
    team.members = { m_omar };
    m_roster.AppendGroup(team);
}

void TestChatController::init()
{
    useServer("service");
    // Starts with no stored history for omar, so exchange can expect exactly two stored records.
    QFile::remove(ChatWindowDialog::HistoryFilePath(m_omar));
    m_log = std::make_unique<ActionLog>(m_logDir.filePath("action.log"));
    m_log->SetEnabled(true);
    m_chat = std::make_unique<ChatController>(m_roster, *m_log);
}

void TestChatController::cleanup()
{
    // The controller is destroyed only after the client reports it is disconnected, so no
    // connection from this test is still open when the next one starts.
    m_chat->OnSignOut();
    QTRY_COMPARE(m_chat->Client().state(), QXmppClient::DisconnectedState);
    m_chat.reset();
}

void TestChatController::useServer(const QString &kind, quint16 port)
{
    // An explicit port wins; otherwise the kind chooses. For example, useServer("service",
    // proxy.port()) uses the proxy's port, and useServer("prosody") uses Prosody's.
    m_port = port ? port : kind == "prosody" ? m_prosody.port() : m_service.xmppPort();
    SettingsProvider::Instance()->SetValue("/service/ChatPort", int(m_port));
}

std::unique_ptr<QXmppClient> TestChatController::peer(const QString &user)
{
    auto client = std::make_unique<QXmppClient>();
    QXmppConfiguration config;
    config.setHost("localhost");
    config.setPort(m_port);
    config.setDomain(m_service.chatDomain());
    config.setUser(user);
    config.setPassword(ReferenceService::DemoPassword(user));
    config.setResource("peer");
    config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    config.setCaCertificates(QSslCertificate::fromPath(m_service.caFile()));
    config.setAutoReconnectionEnabled(false);
    client->connectToServer(config, QXmppPresence(QXmppPresence::Available));
    return client;
}

void TestChatController::signIn()
{
    RestAPI::SecurityUserInfo dana;
    dana.memberId = 1;
    dana.fullName = "Dana Morgan";
    dana.userName = "dana";
    dana.password = ReferenceService::DemoPassword("dana");
    m_chat->OnSignedIn(dana);
    QTRY_VERIFY_WITH_TIMEOUT(m_chat->Client().isConnected(), 15000);
}

void TestChatController::exchange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("reference service") << "service";
    QTest::newRow("prosody") << "prosody";
}

void TestChatController::exchange()
{
    QFETCH(QString, kind);
    // The prosody row needs a running server; the service row always runs.
    if (kind == "prosody" && !m_prosodyRunning)
        QSKIP("prosody is not installed or did not start");
    useServer(kind);
    signIn();
    auto omar = peer("omar");
    QTRY_VERIFY_WITH_TIMEOUT(omar->isConnected(), 15000);
    // The spy is created after omar is online, so it counts only balloons from messages sent
    // below.
    QSignalSpy balloons(m_chat.get(), &ChatController::ShowBalloon);

    // no window: a balloon, the message stored, and a click opens the conversation
    omar->sendMessage("dana@localhost", "<b>x</b>");
    QTRY_COMPARE_WITH_TIMEOUT(balloons.size(), 1, 10000);
    // The title has a colon when no window is open; compare the minimized case below, where it has
    // none.
    QCOMPARE(balloons[0][0].toString(), QString("New message from: Omar Haddad"));
    // Markup in the body reaches the balloon as the same text.
    QCOMPARE(balloons[0][1].toString(), QString("<b>x</b>"));
    QCOMPARE(m_chat->OpenChatWindowCount(), 0);
    m_chat->OnBalloonClicked();
    QCOMPARE(m_chat->OpenChatWindowCount(), 1);
    ChatWindowDialog *window = m_chat->OpenWindows().first();
    QCOMPARE(window->objectName(), QString("ChatDialog"));
    QVERIFY(window->isVisible());
    // The view shows the sender's full name on one line and the body unchanged below it.
    QVERIFY2(viewText(window).contains("Omar Haddad:\n<b>x</b>"), qPrintable(viewText(window)));

    // with the window open: shown there, no balloon, stored once
    omar->sendMessage("dana@localhost", "second\nline");
    QTRY_VERIFY_WITH_TIMEOUT(viewText(window).contains("second\nline"), 10000);
    QCOMPARE(balloons.size(), 1);
    // Both incoming messages are stored in today's history, and the second is stored once even
    // though the window is open; the reply has not been sent yet.
    QCOMPARE(
        ChatHistoryFile::Load(ChatWindowDialog::HistoryFilePath(m_omar), ChatHistoryFile::ModeToday)
            .size(),
        2);

    // and back, typed into the window
    QSignalSpy received(omar.get(), &QXmppClient::messageReceived);
    auto *input = window->findChild<QPlainTextEdit *>("messageText");
    // The & and angle brackets check that the body travels without escaping damage.
    QTest::keyClicks(input, "reply & <more>");
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 10000);
    const QXmppMessage reply = received.first().first().value<QXmppMessage>();
    // Only the bare part is checked, because the resource dana signs in with is chosen by the
    // controller.
    QVERIFY2(reply.from().startsWith("dana@localhost"), qPrintable(reply.from()));
    QCOMPARE(reply.body(), QString("reply & <more>"));
    QVERIFY(!viewText(window).contains("Not sent"));

    // the same user name on another domain is not the contact
    m_chat->OnChatMessageRecived("omar@evil.example/x", "spoofed");
    m_chat->OnChatMessageRecived("evil.example", "spoofed broadcast");
    QVERIFY(!viewText(window).contains("spoofed"));
    QCOMPARE(balloons.size(), 1);

    // a minimized window still gets it, with a balloon
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    omar->sendMessage("dana@localhost", "are you there?");
    // A minimized window still gets the text, but also a balloon, whose title has no colon.
    QTRY_COMPARE_WITH_TIMEOUT(balloons.size(), 2, 10000);
    QCOMPARE(balloons[1][0].toString(), QString("New message from Omar Haddad"));
    window->showNormal();
    QVERIFY(viewText(window).contains("are you there?"));

    // starting the conversation again raises the same window
    QCOMPARE(m_chat->StartConversation(m_omar), window);
    QCOMPARE(m_chat->OpenChatWindowCount(), 1);
    // Screenshots go under KW_BUILD_DIR, or the current directory when it is unset.
    const QString folder = qEnvironmentVariable("KW_BUILD_DIR", ".") + "/screenshots";
    QDir().mkpath(folder);
    window->grab().save(folder + "/chat_e2e_" + kind + ".png");

    m_chat->OnSignOut();
    QTRY_VERIFY(!m_chat->Client().isConnected());
    // Signing out closes every chat window.
    QCOMPARE(m_chat->OpenChatWindowCount(), 0);
    omar->disconnectFromServer();
}

void TestChatController::broadcastFromTheServer()
{
    signIn();
    QSignalSpy balloons(m_chat.get(), &ChatController::ShowBalloon);
    // A message from the server itself counts as a broadcast; the third balloon argument is 10000
    // here, and no window opens.
    QVERIFY(m_service.sendChatMessageFromServer("dana", "Maintenance <at> 18:00"));
    QTRY_COMPARE_WITH_TIMEOUT(balloons.size(), 1, 10000);
    QCOMPARE(balloons[0][0].toString(), QString("Broadcast message:"));
    QCOMPARE(balloons[0][1].toString(), QString("Maintenance <at> 18:00"));
    QCOMPARE(balloons[0][2].toInt(), 10000);
    QCOMPARE(m_chat->OpenChatWindowCount(), 0);
}

void TestChatController::messageKeptWhileSignedOut()
{
    // Omar connects while dana is still signed out; init has already pointed m_port at the
    // service.
    auto omar = peer("omar");
    QTRY_VERIFY_WITH_TIMEOUT(omar->isConnected(), 15000);
    omar->sendMessage("dana@localhost", "sent while you were away");
    // Gives the message time to reach the server while dana is offline, so it must be delivered at
    // sign-in.
    QTest::qWait(500);
    QSignalSpy balloons(m_chat.get(), &ChatController::ShowBalloon);
    signIn();
    QTRY_COMPARE_WITH_TIMEOUT(balloons.size(), 1, 10000);
    QCOMPARE(balloons[0][1].toString(), QString("sent while you were away"));
    omar->disconnectFromServer();
}

void TestChatController::droppedConnectionComesBack()
{
    // The controller is routed through the proxy, so cutAll drops its stream while the service
    // keeps running.
    TcpProxy proxy(m_service.xmppPort());
    QVERIFY(proxy.listen());
    useServer("service", proxy.port());
    signIn();
    QSignalSpy state(&m_chat->Client(), &ChatClient::OnConnectionStateChange);
    proxy.cutAll();
    // The first state change must be a loss of connection.
    QTRY_VERIFY_WITH_TIMEOUT(!state.isEmpty() && !state.first().first().toBool(), 10000);
    // The client's authenticated flag can still be set from the dropped stream: wait for the
    // connection's own report.
    QTRY_VERIFY_WITH_TIMEOUT(state.last().first().toBool(), 20000);
    QVERIFY(m_chat->Client().isAuthenticated());

    // still delivering after the reconnection
    useServer("service");
    auto omar = peer("omar");
    QTRY_VERIFY_WITH_TIMEOUT(omar->isConnected(), 15000);
    QSignalSpy balloons(m_chat.get(), &ChatController::ShowBalloon);
    omar->sendMessage("dana@localhost", "welcome back");
    QTRY_COMPARE_WITH_TIMEOUT(balloons.size(), 1, 10000);

    // after sign-out nothing connects again
    m_chat->OnSignOut();
    QTRY_VERIFY(!m_chat->Client().isConnected());
    proxy.cutAll();
    // Waits one second longer than the controller's first reconnect delay, so a reconnection
    // attempt would have happened by now.
    QTest::qWait(Intervals::ChatReconnectFirst + 1000);
    QCOMPARE(m_chat->Client().state(), QXmppClient::DisconnectedState);
    // No pair through the proxy is live, so the signed-out controller has not opened a new
    // connection.
    QCOMPARE(proxy.connectionCount(), 0);
    omar->disconnectFromServer();
}

void TestChatController::untrustedServerRefused_data()
{
    // False writes an empty path to the setting.
    QTest::addColumn<bool>("otherAuthority"); // else no authorities file at all
    QTest::newRow("no authorities file") << false;
    QTest::newRow("another authority's file") << true;
}

void TestChatController::untrustedServerRefused()
{
    QFETCH(bool, otherAuthority);
    QTemporaryDir dir;
    QString caFile;
    if (otherAuthority) {
        // a real authority, but not the one that signed the service
        const QList<QSslCertificate> system
            = QSslCertificate::fromPath("/etc/ssl/certs/ca-certificates.crt");
        if (system.isEmpty())
            QSKIP("no system authorities to take one from");
        caFile = dir.filePath("other.pem");
        QFile file(caFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(system.first().toPem());
    }
    // An empty string here means no authorities file at all.
    SettingsProvider::Instance()->SetValue("/service/CaCertificates", caFile);
    QSignalSpy errors(&m_chat->Client(), &ChatClient::CatchXmppError);
    RestAPI::SecurityUserInfo dana;
    dana.userName = "dana";
    dana.password = ReferenceService::DemoPassword("dana");
    // Only the user name and password are filled in; that is enough to start the connection
    // attempt.
    m_chat->OnSignedIn(dana);
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);
    QVERIFY(!m_chat->Client().isAuthenticated());
    // Restores the client setup that the changed CaCertificates setting broke, for the tests that
    // follow.
    m_service.configureClient();

    // the password is in no log
    LogFile::FlushAll();
    QFile log(m_log->Path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray written = log.readAll();
    QVERIFY(written.contains("Start connect to jabber server"));
    // The connection attempt was logged, but the password bytes appear nowhere in the log.
    QVERIFY(!written.contains(dana.password.toUtf8()));
}

void TestChatController::conversationsAndUnknownSenders()
{
    // Sets the chat domain without signing in, so sender domains can be checked offline.
    m_chat->Client().configuration().setDomain("localhost");
    QSignalSpy counts(m_chat.get(), &ChatController::OpenChatWindowCountChanged);
    // With no current-member callback set, nothing opens.
    m_chat->StartConversation();
    QCOMPARE(m_chat->OpenChatWindowCount(), 0);

    // A callback that returns no member also opens nothing, even with text to send.
    m_chat->SetCurrentMember([] { return std::optional<RosterManager::ROSTER_ITEM>(); });
    m_chat->StartConversation(QString("hello"));
    QCOMPARE(m_chat->OpenChatWindowCount(), 0);

    m_chat->SetCurrentMember([this] { return std::optional<RosterManager::ROSTER_ITEM>(m_omar); });
    // The given text appears in the new window under omar's name.
    m_chat->StartConversation(QString("first words"));
    QCOMPARE(m_chat->OpenChatWindowCount(), 1);
    ChatWindowDialog *window = m_chat->OpenWindows().first();
    QCOMPARE(window->windowTitle(), QString("Kestrelworkshop chat - Omar Haddad"));
    QVERIFY(viewText(window).contains("Omar Haddad:\nfirst words"));
    m_chat->StartConversation();
    QCOMPARE(m_chat->OpenChatWindowCount(), 1);
    // told once for the new window, not for raising it again
    QTRY_COMPARE(counts.size(), 1);
    QCOMPARE(counts.last().at(0).toInt(), 1);

    // a sender on the chat domain who is not in the roster: a balloon, nothing stored
    QSignalSpy balloons(m_chat.get(), &ChatController::ShowBalloon);
    // A sender on the chat domain who is not in the roster is named by the user part of the JID.
    m_chat->OnChatMessageRecived("stranger@localhost/x", "hi there");
    QCOMPARE(balloons.size(), 1);
    QCOMPARE(balloons[0][0].toString(), QString("New message from: stranger"));
    // Nothing is stored for an unknown sender; the path checked is the stranger's file with team
    // -1.
    QVERIFY(!QFile::exists(ChatHistoryFile::FilePath("stranger", -1)));
    // Clicking the stranger's balloon opens no window, so the count stays 1.
    m_chat->OnBalloonClicked();
    QCOMPARE(m_chat->OpenChatWindowCount(), 1);

    // a closed window no longer counts
    window->close();
    // Closing a window lowers the count at once and sends a second count signal with 0.
    QCOMPARE(m_chat->OpenChatWindowCount(), 0);
    QTRY_COMPARE(counts.size(), 2);
    QCOMPARE(counts.last().at(0).toInt(), 0);
}

KW_TEST_MAIN_PRIVATE_X(TestChatController)
#include "tst_chatcontroller.moc"
