#include "childprocess.h"
#include "privatexvfb.h"
#include "referenceservice.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// The client program itself: first start, profile files, single instance.
class TestClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    kwtest::PrivateXvfb m_xvfb;

    // The program's environment with its profile under `home` (the shared one by default).
    QProcessEnvironment Environment(const QString &home = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString root = home.isEmpty() ? m_home.path() : home;
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_CACHE_HOME", root + "/cache");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("HOME", root);
        env.insert("DISPLAY", QString::fromLatin1(m_xvfb.display()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

    QString ConfigFile() const
    {
        return m_home.path() + "/config/kestrelworkshop/Kestrelworkshop Client.conf";
    }

    QString ActionLog() const
    {
        return m_home.path()
            + "/data/kestrelworkshop/Kestrelworkshop Client/Kestrelworkshop Client.log";
    }

    static QString Client() { return kwtest::BuiltProgram("src/app/kestrelworkshop-client"); }

    // Runs xdotool on the private display; true when it ended in time.
    bool Xdotool(const QStringList &args, int *exitCode = nullptr)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(Environment());
        xdotool.start("xdotool", args);
        const bool done = xdotool.waitForFinished(20000);
        if (exitCode)
            *exitCode = xdotool.exitCode();
        return done;
    }

    bool Screenshot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
        QDir().mkpath(folder);
        QProcess import;
        import.setProcessEnvironment(Environment());
        import.start("import", { "-window", "root", folder + "/" + name + ".png" });
        return import.waitForFinished(20000) && import.exitCode() == 0;
    }

    // Presses Return in the newest window called `title` (the X server has no window manager):
    // focus it, then type through XTEST like a keyboard would.
    bool PressReturnIn(const QString &title)
    {
        int code = -1;
        return Xdotool({ "search", "--sync", "--onlyvisible", "--name", "^" + title + "$",
                           "windowfocus", "--sync" },
                   &code)
            && code == 0 && Xdotool({ "key", "Return" });
    }

    // Signs in as dana through the window called `loginTitle`, waits for the team room and its
    // members, and takes a screenshot of each window under `shots` ("-signin", "-teamroom").
    void SignInAsDana(
        const QString &loginTitle, kwtest::ReferenceService &service, const QString &shots)
    {
        int code = -1;
        QVERIFY(Xdotool({ "search", "--sync", "--onlyvisible", "--name", "^" + loginTitle + "$",
                            "windowfocus", "--sync" },
            &code));
        QCOMPARE(code, 0);
        QTest::qWait(500);
        QVERIFY(Screenshot(shots + "-signin"));
        QVERIFY(Xdotool({ "type", "--delay", "15", "dana" }));
        QVERIFY(Xdotool({ "key", "Tab" }));
        QVERIFY(Xdotool({ "type", "--delay", "15", "dana-pass" }));
        QVERIFY(Xdotool({ "key", "Return" }));
        QVERIFY(Xdotool(
            { "search", "--sync", "--onlyvisible", "--name", "^KestrelWorkshop - Team Room$" },
            &code));
        QCOMPARE(code, 0);
        // Teams, members and pictures arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!service.journal("/kwd/room_members/:var").isEmpty(), 15000);
        QTest::qWait(2000);
        QVERIFY(Screenshot(shots + "-teamroom"));
    }

    static void MakeProfile(const QString &home)
    {
        for (const char *sub : { "config", "data", "cache", "runtime" })
            QDir(home).mkpath(sub);
        QFile::setPermissions(home + "/runtime",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private slots:
    void initTestCase()
    {
        if (!m_xvfb.start({ "-screen", "0", "1024x768x24" }))
            QSKIP("no Xvfb");
        MakeProfile(m_home.path());
    }

    // --version and option errors answer on a terminal without a display; a bad option
    // stores nothing.
    void commandLineWithoutDisplay()
    {
        QTemporaryDir home;
        MakeProfile(home.path());
        QProcessEnvironment env = Environment(home.path());
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(Client(), { "--version" });
        QVERIFY(client.waitForFinished(15000));
        QCOMPARE(client.exitCode(), 0);
        QCOMPARE(client.readAllStandardOutput(), QByteArray("kestrelworkshop-client 1.0\n"));

        client.start(Client(), { "--chat-host", "chat.example.org", "--chat-port", "0" });
        QVERIFY(client.waitForFinished(15000));
        QCOMPARE(client.exitCode(), 1);
        const QByteArray error = client.readAllStandardError();
        QVERIFY2(error.startsWith("kestrelworkshop-client: --chat-port: \"0\""), error.constData());
        QVERIFY(!QSettings(home.path() + "/config/kestrelworkshop/Kestrelworkshop Client.conf",
            QSettings::IniFormat)
                     .contains("service/ChatHost"));

        // A request with no instance to take it says so.
        client.start(Client(), { "--memo" });
        QVERIFY(client.waitForFinished(15000));
        QCOMPARE(client.exitCode(), 1);
        const QByteArray notRunning = client.readAllStandardError();
        QVERIFY2(notRunning.contains("not running"), notRunning.constData());
    }

    void firstStartThenSecondInstance()
    {
        kwtest::ChildProcess first;
        QVERIFY(first.start(Client(), {}, 0, 15000, Environment()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ActionLog()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            QSettings(ConfigFile(), QSettings::IniFormat).contains("IS_FIRST_RUN"), 15000);

        // The first start wrote every default.
        QSettings written(ConfigFile(), QSettings::IniFormat);
        QCOMPARE(written.value("IS_FIRST_RUN").toString(), QString("false"));
        QCOMPARE(written.value("REMIND_MODE").toInt(), 4);
        QCOMPARE(written.value("STOP_REMINDER_TIMEOUT").toInt(), 3);
        QCOMPARE(written.value("appreance/GroupCursorBackground").toString(), QString("#323232"));
        QCOMPARE(written.value("hotkeys/Snap3Display").toString(), QString());
        QVERIFY(written.contains("logging/LogLocation"));

        QFile log(ActionLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray firstLine = log.readLine();
        static const QRegularExpression started(
            "^\\[\\d\\d-\\d\\d-\\d{4}\\]\\[\\d\\d:\\d\\d:\\d\\d\\] - Action: Application started "
            "Platform: Linux\\r\\n$");
        QVERIFY2(started.match(QString::fromLatin1(firstLine)).hasMatch(), firstLine.constData());
        QCOMPARE(log.readLine(), QByteArray("\r\n"));

        // The sign-in dialog is up.
        QProcess search;
        search.setProcessEnvironment(Environment());
        search.start("xdotool", { "search", "--sync", "--name", "^Login$" });
        QVERIFY(search.waitForFinished(15000));
        QCOMPARE(search.exitCode(), 0);

        // A second copy shows its box and ends with -1; the first keeps running.
        QProcess second;
        second.setProcessEnvironment(Environment());
        second.start(Client(), QStringList());
        QVERIFY(second.waitForStarted());
        QVERIFY(PressReturnIn("KestrelWorkshop Client"));
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 255);
        QVERIFY(first.isRunning());

        // Requests reach the running one and end at once, without a box.
        for (const char *request : { "--memo", "--snap" }) {
            QProcess asking;
            asking.setProcessEnvironment(Environment());
            asking.start(Client(), { request });
            QVERIFY(asking.waitForFinished(15000));
            QCOMPARE(asking.exitCode(), 0);
        }
        QTest::qWait(300);
        QVERIFY(first.isRunning());

        QFile again(ActionLog());
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll().count("Application started"), 2);
    }

    // The real program against the reference service, driven through the X server.
    void signInThroughTheWindow()
    {
        kwtest::ReferenceService service;
        QVERIFY(service.start());
        {
            QSettings profile(ConfigFile(), QSettings::IniFormat);
            profile.setValue("/service/ApiUrl", service.apiUrl());
            profile.setValue("/service/WebUrl", service.webUrl());
            profile.setValue("/service/ChatHost", service.chatDomain());
            profile.setValue("/service/ChatPort", service.xmppPort());
            profile.setValue("/service/CaCertificates", service.caFile());
            profile.setValue("CONFIRM_AT_EXIT", false);
        }
        kwtest::ChildProcess client;
        QVERIFY(client.start(Client(), {}, 0, 15000, Environment()));
        SignInAsDana("Login", service, "client");
        if (QTest::currentTestFailed())
            return;

        QFile log(ActionLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("Signed in: dana"));
        QVERIFY(text.contains("Roster is recieved"));
        // The password is kept encrypted, never in clear.
        QFile config(ConfigFile());
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QByteArray settings = config.readAll();
        QVERIFY(settings.contains("loginName=dana"));
        QVERIFY(!settings.contains("dana-pass"));
        QVERIFY(client.isRunning());
    }

    // Under a German locale the program speaks German from the sign-in window on; pointed at
    // the service from the command line, it signs in and says nothing on the terminal.
    void germanSignInFromTheCommandLine()
    {
        QTemporaryDir home;
        MakeProfile(home.path());
        kwtest::ReferenceService service;
        QVERIFY(service.start());
        QProcessEnvironment env = Environment(home.path());
        env.insert("LANG", "de_DE.UTF-8");
        for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANGUAGE" })
            env.remove(name);
        kwtest::ChildProcess client;
        QVERIFY(client.start(Client(),
            { "--api-url", service.apiUrl(), "--web-url", service.webUrl(), "--chat-host",
                service.chatDomain(), "--chat-port", QString::number(service.xmppPort()),
                "--ca-certificates", service.caFile() },
            0, 15000, env));
        SignInAsDana("Anmeldung", service, "client-de");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(client.isRunning());
        QCOMPARE(client.output(), QByteArray());
    }
};

KW_TEST_MAIN(TestClient)
#include "tst_client.moc"
