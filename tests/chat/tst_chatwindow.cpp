#include "chatwindowdialog.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

// The conversation window without a server: formatting, escaping, sending with Return, the
// sender check and the history modes.
class TestChatWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formatMessage_data();
    void formatMessage();
    void fontStyleTags();
    void returnSends();
    void incomingOnlyFromTheContact_data();
    void incomingOnlyFromTheContact();
    void historyModes();
    void screenshot();

private:
    QString viewText() const;

    ChatClient m_client;
    RosterManager::ROSTER_ITEM m_own;
    RosterManager::ROSTER_ITEM m_contact;
    ChatWindowDialog *m_window = nullptr;
};

void TestChatWindow::init()
{
    SettingsProvider::Instance()->ResetAppearance();
    m_client.configuration().setDomain("localhost");
    m_own.memberId = 1;
    m_own.roomId = -1;
    m_own.fullName = "Dana Smith";
    m_own.userName = "dana";
    m_contact.memberId = 2;
    m_contact.roomId = 10;
    m_contact.fullName = "Omar <Khan>";
    m_contact.userName = "omar";
    QFile::remove(ChatWindowDialog::HistoryFilePath(m_contact));
    m_window = new ChatWindowDialog;
    m_window->SetupConversation(&m_client, m_own, m_contact, QString());
}

void TestChatWindow::cleanup()
{
    delete m_window;
}

QString TestChatWindow::viewText() const
{
    return m_window->findChild<QTextEdit *>("chatText")->toPlainText();
}

void TestChatWindow::formatMessage_data()
{
    QTest::addColumn<int>("memberId");
    QTest::addColumn<bool>("recent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString time = "09:05:01 - 02/03/2011 - ";
    QTest::newRow("history incoming, escaped") << 2 << false << "<b>x</b> & co"
                                               << "<font face=\"Tahoma\" color=#008000>" + time
            + "Omar:<br>&lt;b&gt;x&lt;/b&gt; &amp; co<br><br></font><br>";
    QTest::newRow("history outgoing, line break")
        << 1 << false << "a\nb"
        << "<font face=\"Tahoma\" color=#000080>" + time + "Omar:<br>a<br>b<br><br></font><br>";
    QTest::newRow("recent incoming")
        << 2 << true << "hi"
        << "<font face=\"Tahoma\" color=#00c8a0>" + time + "Omar:<br>hi<br><br></font><br>";
    QTest::newRow("recent outgoing")
        << 1 << true << "hi"
        << "<font face=\"Tahoma\" color=#64ffff>" + time + "Omar:<br>hi<br><br></font><br>";
}

void TestChatWindow::formatMessage()
{
    QFETCH(int, memberId);
    QFETCH(bool, recent);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const CHAT_MESSAGE m { 10, memberId, QDateTime(QDate(2011, 3, 2), QTime(9, 5, 1)), "Omar",
        text };
    QCOMPARE(m_window->FormatMessage(m, recent), expected);
}

void TestChatWindow::fontStyleTags()
{
    SettingsProvider *settings = SettingsProvider::Instance();
    settings->SetValue("/appreance/ChatMessagesFontName", "Noto \"Sans\"");
    settings->SetValue("/appreance/ChatMessagesFontBold", true);
    settings->SetValue("/appreance/ChatMessagesFontItalic", true);
    const QString html
        = m_window->FormatMessage({ 10, 2, QDateTime::currentDateTime(), "<i>O", "x" });
    QVERIFY2(html.startsWith("<font face=\"Noto &quot;Sans&quot;\" color=#008000><b><i>"),
        qPrintable(html));
    QVERIFY(html.endsWith("</font></b></i><br>"));
    QVERIFY(html.contains("&lt;i&gt;O:"));
}

void TestChatWindow::returnSends()
{
    auto *input = m_window->findChild<QPlainTextEdit *>("messageText");
    const QString path = ChatWindowDialog::HistoryFilePath(m_contact);
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(input->toPlainText(), QString());
    QVERIFY(!QFile::exists(path));

    QTest::keyClicks(input, "<b>hello</b>");
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(input->toPlainText(), QString());
    const QList<CHAT_MESSAGE> stored = ChatHistoryFile::Load(path, ChatHistoryFile::ModeToday);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].memberId, 1);
    QCOMPARE(stored[0].teamId, -1);
    QCOMPARE(stored[0].text, QString("<b>hello</b>"));
    QVERIFY(viewText().contains("Dana Smith:\n<b>hello</b>"));
    // the client is not connected: the user is told
    QVERIFY(viewText().contains("Not sent"));
}

void TestChatWindow::incomingOnlyFromTheContact_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("shown");
    QTest::newRow("contact with resource") << "omar@localhost/laptop" << true;
    QTest::newRow("contact, bare") << "omar@LOCALHOST" << true;
    QTest::newRow("same user, other domain") << "omar@evil.example/laptop" << false;
    QTest::newRow("other user") << "lena@localhost/x" << false;
    QTest::newRow("longer user name") << "omarx@localhost" << false;
    QTest::newRow("no at sign") << "omar" << false;
    QTest::newRow("server") << "localhost" << false;
}

void TestChatWindow::incomingOnlyFromTheContact()
{
    QFETCH(QString, from);
    QFETCH(bool, shown);
    m_window->OnMessageRecieved(from, "line one\nline <two>");
    QCOMPARE(viewText().contains("line one\nline <two>"), shown);
    QCOMPARE(ChatHistoryFile::Load(
                 ChatWindowDialog::HistoryFilePath(m_contact), ChatHistoryFile::ModeToday)
                 .size(),
        shown ? 1 : 0);
}

void TestChatWindow::historyModes()
{
    const QString path = ChatWindowDialog::HistoryFilePath(m_contact);
    ChatHistoryFile::Append(
        path, { 10, 2, QDateTime::currentDateTime().addDays(-3), "Omar", "older" });
    ChatHistoryFile::Append(path, { 10, 2, QDateTime::currentDateTime(), "Omar", "today's" });
    auto *links = m_window->findChild<QLabel *>("historyModeSwitcher");
    QVERIFY(links->text().startsWith("Show messages from: "));
    QVERIFY(links->text().contains("href=\"url:lastConversation&gt;\""));

    m_window->on_historyModeSwitcher_linkActivated("url:today");
    QVERIFY(viewText().contains("today's"));
    QVERIFY(!viewText().contains("older"));
    m_window->on_historyModeSwitcher_linkActivated("url:lastWeek");
    QVERIFY(viewText().contains("older"));
    m_window->on_historyModeSwitcher_linkActivated("url:nothing");
    QCOMPARE(m_window->HistoryMode(), 3);
    m_window->on_historyModeSwitcher_linkActivated("url:lastConversation>");
    QCOMPARE(viewText(), QString());
    m_window->OnMessageRecieved("omar@localhost/x", "new one");
    QVERIFY(viewText().contains("new one"));
    QVERIFY(!viewText().contains("today's"));
    m_window->on_historyModeSwitcher_linkActivated("url:last50messages");
    QVERIFY(viewText().indexOf("older") < viewText().indexOf("new one"));
}

void TestChatWindow::screenshot()
{
    const QString path = ChatWindowDialog::HistoryFilePath(m_contact);
    ChatHistoryFile::Append(path,
        { 10, 2, QDateTime::currentDateTime().addSecs(-3600), "Omar <Khan>",
            "Morning! Build is green." });
    ChatHistoryFile::Append(path,
        { -1, 1, QDateTime::currentDateTime().addSecs(-3500), "Dana Smith",
            "Great, thanks.\nShipping it." });
    m_window->on_historyModeSwitcher_linkActivated("url:today");
    m_window->OnMessageRecieved("omar@localhost/x", "Can you review <b>x</b> & the memo?");
    auto *input = m_window->findChild<QPlainTextEdit *>("messageText");
    QTest::keyClicks(input, "On it.");
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, "typing...");
    const QString folder = qEnvironmentVariable("KW_BUILD_DIR", ".") + "/screenshots";
    QDir().mkpath(folder);
    QVERIFY(m_window->grab().save(folder + "/chat_conversation.png"));
}

KW_TEST_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
