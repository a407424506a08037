#include "commandline.h"
#include "settingsprovider.h"
#include "testmain.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(CommandLine::Outcome)

// The program's arguments: help, version, the service options and their errors.
class TestCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_pem;
    QString m_notPem;

    // "key=value" lines for the values a parse produced; "key=" for a removal.
    static QStringList Describe(const CommandLine &commandLine)
    {
        QStringList lines;
        for (const auto &value : commandLine.Values())
            lines << value.first + "=" + value.second.toString();
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A one-certificate authority file, as the reference service writes it.
        m_pem = m_dir.filePath("ca.pem");
        QProcess openssl;
        openssl.start("openssl",
            { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", m_dir.filePath("ca.key"), "-out", m_pem, "-subj", "/CN=Test CA", "-days",
                "2" });
        QVERIFY(openssl.waitForFinished(20000));
        QCOMPARE(openssl.exitCode(), 0);
        m_notPem = m_dir.filePath("notes.txt");
        QFile notes(m_notPem);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a certificate\n");
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Outcome>("outcome");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("output"); // a part of the output, for help and errors

        using O = CommandLine::Outcome;
        const QString pem = m_dir.filePath("ca.pem");
        QTest::newRow("nothing") << QStringList() << O::Run << QStringList() << QString();
        QTest::newRow("version") << QStringList { "--version" } << O::Version << QStringList()
                                 << "kestrelworkshop-client 1.0\n";
        QTest::newRow("-v") << QStringList { "-v" } << O::Version << QStringList()
                            << "kestrelworkshop-client 1.0\n";
        QTest::newRow("help") << QStringList { "--help" } << O::Help << QStringList()
                              << "--ca-certificates <file>";
        QTest::newRow("help wins over a bad value") << QStringList { "--chat-port", "x", "-h" }
                                                    << O::Help << QStringList() << "--chat-port";
        QTest::newRow("every option")
            << QStringList { "--api-url", "https://teamroom.example.org:8443/", "--web-url",
                   "http://www.example.org", "--chat-host", "chat.example.org", "--chat-port",
                   "5223", "--ca-certificates", pem }
            << O::Run
            << QStringList { "/service/ApiUrl=https://teamroom.example.org:8443",
                   "/service/WebUrl=http://www.example.org", "/service/ChatHost=chat.example.org",
                   "/service/ChatPort=5223", "/service/CaCertificates=" + pem }
            << QString();
        QTest::newRow("option=value form")
            << QStringList { "--api-url=https://127.0.0.1:8443" } << O::Run
            << QStringList { "/service/ApiUrl=https://127.0.0.1:8443" } << QString();
        QTest::newRow("IPv6 chat host") << QStringList { "--chat-host", "::1" } << O::Run
                                        << QStringList { "/service/ChatHost=::1" } << QString();
        QTest::newRow("empty CA file removes the key")
            << QStringList { "--ca-certificates", "" } << O::Run
            << QStringList { "/service/CaCertificates=" } << QString();
        QTest::newRow("Qt's own arguments")
            << QStringList { "-platform", "offscreen", "-display", ":5", "-reverse" } << O::Run
            << QStringList() << QString();

        QTest::newRow("plain http API")
            << QStringList { "--api-url", "http://teamroom.example.org" } << O::Error
            << QStringList() << "--api-url: \"http://teamroom.example.org\"";
        QTest::newRow("API without host")
            << QStringList { "--api-url", "https://" } << O::Error << QStringList() << "--api-url";
        QTest::newRow("API with a path") << QStringList { "--api-url", "https://example.org/kwd" }
                                         << O::Error << QStringList() << "--api-url";
        QTest::newRow("API with a login")
            << QStringList { "--api-url", "https://user:secret@example.org" } << O::Error
            << QStringList() << "--api-url";
        QTest::newRow("API with a query") << QStringList { "--api-url", "https://example.org?x=1" }
                                          << O::Error << QStringList() << "--api-url";
        QTest::newRow("API as a bare host") << QStringList { "--api-url", "example.org" }
                                            << O::Error << QStringList() << "--api-url";
        QTest::newRow("web site as a script") << QStringList { "--web-url", "javascript:alert(1)" }
                                              << O::Error << QStringList() << "--web-url";
        QTest::newRow("chat host with a port")
            << QStringList { "--chat-host", "chat.example.org:5222" } << O::Error << QStringList()
            << "--chat-host";
        QTest::newRow("chat host with a space") << QStringList { "--chat-host", "chat example" }
                                                << O::Error << QStringList() << "--chat-host";
        QTest::newRow("empty chat host")
            << QStringList { "--chat-host", "" } << O::Error << QStringList() << "--chat-host";
        QTest::newRow("port 0") << QStringList { "--chat-port", "0" } << O::Error << QStringList()
                                << "--chat-port: \"0\"";
        QTest::newRow("port 65536")
            << QStringList { "--chat-port", "65536" } << O::Error << QStringList() << "--chat-port";
        QTest::newRow("port not a number")
            << QStringList { "--chat-port", "xmpp" } << O::Error << QStringList() << "--chat-port";
        QTest::newRow("CA file missing")
            << QStringList { "--ca-certificates", m_dir.filePath("missing.pem") } << O::Error
            << QStringList() << "not a readable file";
        QTest::newRow("CA file without a certificate") << QStringList { "--ca-certificates",
            m_notPem } << O::Error << QStringList() << "holds no PEM certificate";
        QTest::newRow("one bad value sets nothing")
            << QStringList { "--chat-host", "chat.example.org", "--chat-port", "70000" } << O::Error
            << QStringList() << "--chat-port";
        QTest::newRow("unknown option")
            << QStringList { "--api", "https://x" } << O::Error << QStringList() << "api";
        QTest::newRow("missing value")
            << QStringList { "--api-url" } << O::Error << QStringList() << "api-url";
        QTest::newRow("stray argument") << QStringList { "https://example.org" } << O::Error
                                        << QStringList() << "\"https://example.org\"";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Outcome, outcome);
        QFETCH(QStringList, values);
        QFETCH(QString, output);

        CommandLine commandLine;
        QCOMPARE(commandLine.Parse(QStringList { "kestrelworkshop-client" } + arguments), outcome);
        QCOMPARE(Describe(commandLine), values);
        if (outcome == CommandLine::Outcome::Version)
            QCOMPARE(commandLine.Output(), output);
        else
            QVERIFY2(commandLine.Output().contains(output), qPrintable(commandLine.Output()));
    }

    void helpHidesQtArguments()
    {
        CommandLine commandLine;
        QCOMPARE(
            commandLine.Parse({ "kestrelworkshop-client", "--help" }), CommandLine::Outcome::Help);
        for (const char *option :
            { "--api-url", "--web-url", "--chat-host", "--chat-port", "--memo", "--snap" })
            QVERIFY2(commandLine.Output().contains(option), option);
        QVERIFY(!commandLine.Output().contains("platform"));
    }

    // --memo and --snap: a request for the running instance, one at a time.
    void requests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Outcome>("outcome");
        QTest::addColumn<QString>("request");
        using O = CommandLine::Outcome;
        QTest::newRow("none") << QStringList() << O::Run << QString();
        QTest::newRow("memo") << QStringList { "--memo" } << O::Run << "memo";
        QTest::newRow("snap") << QStringList { "--snap" } << O::Run << "snap";
        QTest::newRow("with Qt's arguments")
            << QStringList { "-platform", "wayland", "--snap" } << O::Run << "snap";
        QTest::newRow("both") << QStringList { "--memo", "--snap" } << O::Error << QString();
        QTest::newRow("with a value") << QStringList { "--memo=now" } << O::Error << QString();
    }
    void requests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Outcome, outcome);
        QFETCH(QString, request);
        CommandLine commandLine;
        QCOMPARE(commandLine.Parse(QStringList { "kestrelworkshop-client" } + arguments), outcome);
        QCOMPARE(commandLine.Request(), request);
        if (!request.isEmpty())
            QVERIFY(CommandLine::Requests().contains(request));
    }

    // The stored options are what the settings provider reads as the service's location.
    void appliedOptionsReachTheSettings()
    {
        SettingsProvider *provider = SettingsProvider::Instance();
        {
            QSettings store;
            store.setValue("/service/CaCertificates", "/old/ca.pem");
            store.setValue("/service/ChatHost", "chat.old.example");
            store.setValue("CONFIRM_AT_EXIT", true);
        }
        CommandLine commandLine;
        QCOMPARE(commandLine.Parse({ "kestrelworkshop-client", "--api-url",
                     "https://127.0.0.1:9443", "--chat-port", "5299", "--ca-certificates", "" }),
            CommandLine::Outcome::Run);
        QSettings store;
        commandLine.Apply(store);

        provider->Reload();
        const SettingsProvider::SERVICE_SETTINGS service = provider->GetServiceSettings();
        QCOMPARE(service.apiUrl, QString("https://127.0.0.1:9443"));
        QCOMPARE(service.chatPort, 5299);
        QCOMPARE(service.caCertificates, QString());
        QCOMPARE(service.chatHost, QString("chat.old.example")); // not given: kept
        QCOMPARE(service.webUrl, QString("https://www.kestrelworkshop.com"));
        QVERIFY(QSettings().value("CONFIRM_AT_EXIT").toBool());
    }
};

KW_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
