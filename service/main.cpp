// kestrelworkshop-service: the reference service for the Team Room client.

#include "chatserver.h"
#include "httpservice.h"
#include "picturemaker.h"
#include "requestjournal.h"
#include "servicestate.h"
#include "signalwatcher.h"
#include "tlsmaterial.h"
#include "webpages.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QTextStream>

#include <chrono>
#include <future>
#include <memory>

// Prints the message to standard error after the program name and returns 1, so main can end with
// `return fail(...)` as its exit status.
static int fail(const QString &message)
{
    QTextStream(stderr) << "kestrelworkshop-service: " << message << Qt::endl;
    return 1;
}

int main(int argc, char *argv[])
{
    // pictures are painted with QPainter (fonts need a GUI application), never on a screen
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable is read when the application object is built, so it must be set before
    // this line.
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kestrelworkshop-service"));
    app.setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reference service for the KestrelWorkshop Team Room client: HTTPS API, web pages, "
        "pictures and an XMPP chat server."));
    parser.addHelpOption();
    const QCommandLineOption dataOption("data", "State, uploads and TLS material.", "DIR",
        QDir::current().filePath("service-data"));
    const QCommandLineOption portOption("port", "HTTPS port.", "N", "8443");
    const QCommandLineOption xmppPortOption("xmpp-port", "XMPP port.", "N", "5222");
    const QCommandLineOption listenOption("listen", "Address to listen on.", "ADDR", "127.0.0.1");
    const QCommandLineOption seedOption("seed",
        "Teams and members (JSON); built-in demo set "
        "when absent.",
        "FILE");
    const QCommandLineOption generatedSeedOption("generated-seed",
        "Instead of a seed file: TEAMS generated teams of MEMBERS members each, the member "
        "\"bench\" (password \"bench-pass\") in every one.",
        "TEAMSxMEMBERS");
    const QCommandLineOption domainOption("chat-domain", "XMPP domain.", "NAME", "localhost");
    const QCommandLineOption publicUrlOption(
        "public-url", "Scheme, host and port put into answers.", "URL");
    const QCommandLineOption updateVersionOption(
        "update-version", "Version offered by the update answer.", "VERSION", "1.0");
    const QCommandLineOption updateFileOption("update-file", "File served as the update.", "FILE");
    parser.addOptions(
        { dataOption, portOption, xmppPortOption, listenOption, seedOption, generatedSeedOption,
            domainOption, publicUrlOption, updateVersionOption, updateFileOption });
    // process answers --help itself and ends the program on unknown options or missing option
    // values.
    parser.process(app);

    bool portOk = false, xmppOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const uint xmppPort = parser.value(xmppPortOption).toUInt(&xmppOk);
    // toUInt leaves the ok flag false for "abc" or "-1". 70000 parses but fails the range check
    // here, before the later quint16 casts, which would wrap it to 4464.
    if (!portOk || !xmppOk || port == 0 || port > 65535 || xmppPort == 0 || xmppPort > 65535)
        return fail(QStringLiteral("ports must be numbers from 1 to 65535"));
    const QHostAddress listen(parser.value(listenOption));
    // Only numeric IPv4 or IPv6 text gives a non-null address, so a host name such as localhost is
    // refused.
    if (listen.isNull())
        return fail(QStringLiteral("--listen needs an IP address"));

    const QString dataDir = QDir(parser.value(dataOption)).absolutePath();
    if (!QDir().mkpath(dataDir))
        return fail(QStringLiteral("cannot create %1").arg(dataDir));
    // Limits the directory to its owner, as it holds state and TLS material. A failure here is not
    // reported.
    QFile::setPermissions(dataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ServiceState state;
    QString error;
    if (parser.isSet(generatedSeedOption)) {
        // "3x20" gives 3 teams of 20 members. "3x" fails toInt on the empty second field, and
        // "3x4x5" fails the size check. value() gives an empty string for a missing field instead
        // of going out of range.
        const QStringList size = parser.value(generatedSeedOption).split(QLatin1Char('x'));
        bool teamsOk = false, membersOk = false;
        const int teams = size.value(0).toInt(&teamsOk);
        const int members = size.value(1).toInt(&membersOk);
        if (parser.isSet(seedOption) || size.size() != 2 || !teamsOk || !membersOk || teams < 1
            || teams > 1000 || members < 1 || members > 1000)
            return fail(QStringLiteral("--generated-seed needs TEAMSxMEMBERS, each 1 to 1000, "
                                       "and no --seed"));
        if (!state.loadSeedData(ServiceState::generatedSeed(teams, members), &error))
            return fail(error);
    } else if (!state.loadSeed(parser.value(seedOption), &error)) {
        return fail(error);
    }

    const QString domain = parser.value(domainOption);
    // Certificate names: always localhost, plus the chat domain when it is a host name other than
    // localhost in any letter case.
    QStringList dnsNames { QStringLiteral("localhost") };
    if (!dnsNames.contains(domain, Qt::CaseInsensitive) && QHostAddress(domain).isNull())
        dnsNames << domain;
    QStringList ips { QStringLiteral("127.0.0.1"), QStringLiteral("::1") };
    if (listen != QHostAddress::AnyIPv4 && listen != QHostAddress::AnyIPv6
        && listen != QHostAddress::Any && !listen.isLoopback())
        ips << listen.toString();
    if (!QHostAddress(domain).isNull() && !ips.contains(domain))
        ips << domain;
    // TLS material is made ready before the chat server and the HTTPS service, which both load its
    // certificate and key.
    TlsMaterial tls(QDir(dataDir).filePath(QStringLiteral("tls")));
    if (!tls.ensure(dnsNames, ips, &error))
        return fail(error);

    RequestJournal journal(QDir(dataDir).filePath(QStringLiteral("requests.jsonl")));
    if (!journal.open(&error))
        return fail(error);

    ChatServer chat(state, domain);
    if (!chat.listen(listen, quint16(xmppPort), tls.certificatePath(), tls.keyPath(), &error))
        return fail(error);

    PictureMaker pictures;
    WebPages pages(state, dataDir);
    HttpService::Options options;
    options.dataDir = dataDir;
    options.listen = listen.toString();
    options.port = quint16(port);
    options.publicUrl = parser.value(publicUrlOption);
    options.updateVersion = parser.value(updateVersionOption);
    options.updateFile = parser.value(updateFileOption);
    // chat messages are sent on the Qt thread; an HTTP thread waits for the outcome
    auto chatSender = [&chat](const QString &to, const QString &text) {
        auto promise = std::make_shared<std::promise<bool>>();
        std::future<bool> result = promise->get_future();
        QMetaObject::invokeMethod(
            &chat,
            [&chat, promise, to, text] { promise->set_value(chat.sendFromServer(to, text)); },
            Qt::QueuedConnection);
        // get() is reached only once the future is ready, so it does not block.
        return result.wait_for(std::chrono::seconds(5)) == std::future_status::ready
            && result.get();
    };
    HttpService http(state, journal, pictures, pages, options, chatSender);
    if (!http.start(tls.certificatePath(), tls.keyPath(), &error))
        return fail(error);

    SignalWatcher signalWatcher;
    // Any termination signal ends the event loop. The signal number is not used.
    QObject::connect(&signalWatcher, &SignalWatcher::terminationRequested, &app,
        [](int) { QCoreApplication::quit(); });

    QTextStream out(stdout);
    out << "CA certificate: " << tls.caCertificatePath() << Qt::endl;
    out << "HTTPS: " << http.baseUrl() << Qt::endl;
    out << "XMPP: " << listen.toString() << ":" << xmppPort << " (domain " << domain << ")"
        << Qt::endl;
    out << "Data: " << dataDir << Qt::endl;

    const int rc = app.exec();
    // HTTP is stopped before the chat server is closed, so no HTTP thread is still queuing chat
    // sends while it closes.
    http.stop();
    chat.close();
    out << "stopped" << Qt::endl;
    return rc;
}
