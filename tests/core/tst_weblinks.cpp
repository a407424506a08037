/*
 * Tests WebLinks with an opener and a logger that append to m_opened and m_logged, so each case
 * reads back every address asked for and every log line. Links builds the object with a
 * base-address function that answers a fixed test address unless a test passes its own; init
 * empties both lists before each case. Each data row pairs a call on WebLinks with the one address
 * it must open and the log lines it must write.
 */
#include "settingsprovider.h"
#include "testmain.h"
#include "weblinks.h"

#include <QListWidget>

#include <functional>

using LinkCall = std::function<void(WebLinks &)>;
// Registers the function type so it can be a QTest data column.
Q_DECLARE_METATYPE(LinkCall)

// The addresses the web links open and the log lines around them, with a recording opener.
class TestWebLinks : public QObject
{
    Q_OBJECT

    QStringList m_opened;
    QStringList m_logged;

    WebLinks Links(WebLinks::BaseUrl base = [] { return QString("https://web.test"); })
    {
        return WebLinks([this](const QString &url) { m_opened << url; },
            [this](const QString &text) { m_logged << text; }, std::move(base));
    }

private slots:
    void init()
    {
        m_opened.clear();
        m_logged.clear();
    }

    void opensPages_data()
    {
        QTest::addColumn<LinkCall>("call");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("log");
        // Site pages go under the base plus /Sites/1/Main/; OpenPath joins its path to the bare
        // base.
        const QString web = "https://web.test/Sites/1/Main/";
        QTest::newRow("time logs")
            << LinkCall([](WebLinks &l) { l.OpenTimeLogs(); }) << web + "Work_DiaryLogs.php"
            << QStringList { "Open time logs", "Open time logs - success" };
        QTest::newRow("message center")
            << LinkCall([](WebLinks &l) { l.OpenMessageCenter(); }) << web + "My_Mail.php"
            << QStringList { "Open message center", "Open message center - success" };
        QTest::newRow("own work diary")
            << LinkCall([](WebLinks &l) { l.OpenOwnWorkDiary(); }) << web + "Work_Diary.php"
            << QStringList { "Open user work diary", "Open user work diary - success" };
        QTest::newRow("financial activity")
            << LinkCall([](WebLinks &l) { l.OpenFinancialActivity(); })
            << web + "Financial_Activity.php"
            << QStringList { "Open financial activity", "Open financial activity - success" };
        QTest::newRow("profile") << LinkCall([](WebLinks &l) { l.OpenProfile(42); })
                                 << web + "Profile.php?ID=42"
                                 << QStringList { "Open user profile",
                                        "Open user profile - success" };
        // Another member's work diary, panel links and job searches write no log lines.
        QTest::newRow("member's work diary")
            << LinkCall([](WebLinks &l) { l.OpenWorkDiary(7, 3); })
            << web + "Work_Diary.php?ID=7&Room_ID=3" << QStringList();
        QTest::newRow("left panel link")
            << LinkCall([](WebLinks &l) { l.OpenPath("/Academy.php"); })
            << "https://web.test/Academy.php" << QStringList();
        // The keyword is percent-encoded in full: + becomes %2B, space %20, & %26 and / %2F, so it
        // cannot end the value or start another parameter.
        QTest::newRow("search, encoded")
            << LinkCall([](WebLinks &l) { l.SearchJobs("c++ & qt/x"); })
            << web + "Brows_Jobs_Result.php?Filter_Keyword=c%2B%2B%20%26%20qt%2Fx" << QStringList();
        QTest::newRow("team-work tool")
            << LinkCall([](WebLinks &l) { l.LaunchTool("https://tool.test/a"); })
            << "https://tool.test/a"
            << QStringList { "Launch team work tool", "Launch team work tool - success" };
    }
    void opensPages()
    {
        QFETCH(LinkCall, call);
        QFETCH(QString, url);
        QFETCH(QStringList, log);
        WebLinks links = Links();
        call(links);
        // Exactly one address per call.
        QCOMPARE(m_opened, QStringList { url });
        QCOMPARE(m_logged, log);
    }

    // A tools row without an address opens nothing but still logs.
    void toolWithoutAddressOpensNothing()
    {
        WebLinks links = Links();
        links.LaunchTool(QString());
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_logged.size(), 2);
    }

    // The web address is read at each call, so a changed setting takes effect at once.
    void baseFollowsSettings()
    {
        // An empty BaseUrl makes WebLinks read /service/WebUrl from the settings.
        WebLinks links = Links(WebLinks::BaseUrl());
        SettingsProvider::Instance()->SetValue("/service/WebUrl", "https://one.test");
        links.OpenTimeLogs();
        // A trailing slash in the setting does not double the slash before Sites.
        SettingsProvider::Instance()->SetValue("/service/WebUrl", "https://two.test/");
        links.OpenTimeLogs();
        QCOMPARE(m_opened,
            QStringList({ "https://one.test/Sites/1/Main/Work_DiaryLogs.php",
                "https://two.test/Sites/1/Main/Work_DiaryLogs.php" }));
    }

    void showsTools()
    {
        QListWidget list;
        // A stale row is added first to show ShowTools clears the list before filling it.
        list.addItem("stale");
        RestAPI::TeamWorkTool tool;
        tool.title = "Board";
        tool.url = QUrl("https://tool.test/board");
        WebLinks links = Links();
        links.ShowTools(&list, { tool });
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.item(0)->text(), QString("Board"));
        // The tool's address is kept on its item under Qt::UserRole, as a string.
        QCOMPARE(list.item(0)->data(Qt::UserRole).toString(), QString("https://tool.test/board"));
        QCOMPARE(m_logged,
            QStringList({ "Team work tools was recieved", "Read team work tools",
                "Add tools to GUI", "Add tools to GUI - success" }));
    }
};

KW_TEST_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
