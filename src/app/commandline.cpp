/*
 * Turns the program's arguments into one outcome for the caller: a help text, a version line, an
 * error message, or a run with queued setting changes and an optional request for the running
 * instance. Parse checks each service option and queues its key and value in m_values, so settings
 * change only when the caller later passes a store to Apply. Every failure goes through Fail,
 * which drops what was queued, so a bad argument leaves no half-applied settings. Qt's own
 * arguments are registered as hidden options so that the parser accepts them instead of failing.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>
#include <QSslCertificate>
#include <QUrl>

namespace {

// Qt's own command-line arguments, taken by QApplication; `true` = takes a value.
const std::pair<const char *, bool> kQtArguments[] = { { "platform", true }, { "display", true },
    { "platformpluginpath", true }, { "platformtheme", true }, { "plugin", true },
    { "qwindowgeometry", true }, { "geometry", true }, { "qwindowicon", true }, { "icon", true },
    { "qwindowtitle", true }, { "title", true }, { "name", true }, { "style", true },
    { "stylesheet", true }, { "session", true }, { "reverse", false }, { "widgetcount", false },
    { "nograb", false }, { "dograb", false }, { "sync", false } };

// "https://host[:port]" with nothing after the authority but an optional "/".
QString ServiceUrl(const QString &text, const QStringList &schemes)
{
    // StrictMode makes malformed text an invalid URL rather than a repaired one, so the checks
    // below judge the address as typed.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !schemes.contains(url.scheme()) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return QString();
    return url.adjusted(QUrl::RemovePath).toString();
}

// The text is checked by setting it as the host of a throwaway URL; in StrictMode invalid text
// leaves the URL invalid or its host empty, and either fails the check.
bool IsHostName(const QString &text)
{
    QUrl url;
    url.setScheme(QStringLiteral("xmpp"));
    url.setHost(text, QUrl::StrictMode);
    return !text.isEmpty() && url.isValid() && !url.host().isEmpty();
}

} // namespace

CommandLine::Outcome CommandLine::Parse(const QStringList &arguments)
{
    // Each call starts from nothing, so a second Parse on the same object keeps nothing from the
    // first.
    m_values.clear();
    m_output.clear();
    m_request.clear();

    QCommandLineParser parser;
    // Long-option mode lets Qt's single-dash arguments such as -platform match by name instead of
    // as bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        tr("Team Room client: track working time for your team and see your teammates."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption apiUrl(QStringLiteral("api-url"),
        tr("Address of the service's API, as https://host[:port]."), tr("url"));
    const QCommandLineOption webUrl(QStringLiteral("web-url"),
        tr("Address of the service's web site, as https://host[:port]."), tr("url"));
    const QCommandLineOption chatHost(
        QStringLiteral("chat-host"), tr("Host name of the chat server."), tr("host"));
    const QCommandLineOption chatPort(
        QStringLiteral("chat-port"), tr("Port of the chat server (1 to 65535)."), tr("port"));
    const QCommandLineOption caCertificates(QStringLiteral("ca-certificates"),
        tr("PEM file of the certificate authorities to trust, then the only ones trusted; an "
           "empty value trusts the system's authorities."),
        tr("file"));
    const QCommandLineOption memo(
        QStringLiteral("memo"), tr("Open the memo of the running client (to bind to a key)."));
    const QCommandLineOption snap(QStringLiteral("snap"),
        tr("Snap the whole desktop in the running client (to bind to a key)."));
    parser.addOptions({ apiUrl, webUrl, chatHost, chatPort, caCertificates, memo, snap });
    // These are registered only so that parse() accepts them. Giving a value name to those that
    // take one keeps "-platform xcb" from leaving "xcb" as a positional argument, which would fail
    // below.
    for (const auto &qt : kQtArguments) {
        QCommandLineOption option(QString::fromLatin1(qt.first));
        if (qt.second)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // parse() rather than process(), so errors, help and version come back as an outcome instead
    // of ending the program.
    if (!parser.parse(arguments))
        return Fail(parser.errorText());
    // Help is checked before version and before any option is checked, so "--help --chat-port 0"
    // prints help rather than failing.
    if (parser.isSet(help)) {
        m_output = parser.helpText();
        return Outcome::Help;
    }
    if (parser.isSet(version)) {
        m_output = QStringLiteral("%1 %2\n").arg(
            QStringLiteral("kestrelworkshop-client"), QCoreApplication::applicationVersion());
        return Outcome::Version;
    }
    if (!parser.positionalArguments().isEmpty())
        return Fail(tr("Unexpected argument \"%1\".").arg(parser.positionalArguments().first()));
    // m_request holds a single request, so the two flags exclude each other.
    if (parser.isSet(memo) && parser.isSet(snap))
        return Fail(tr("--memo and --snap cannot be given together."));
    if (parser.isSet(memo))
        m_request = QStringLiteral("memo");
    else if (parser.isSet(snap))
        m_request = QStringLiteral("snap");

    // If a later option fails, Fail clears the values already appended by earlier ones.
    if (parser.isSet(apiUrl)) {
        // Only https is accepted for the API, while the web address also takes http.
        const QString url = ServiceUrl(parser.value(apiUrl), { QStringLiteral("https") });
        if (url.isEmpty())
            return Fail(tr("--api-url: \"%1\" is not an address like https://host[:port].")
                            .arg(parser.value(apiUrl)));
        m_values.append({ QStringLiteral("/service/ApiUrl"), url });
    }
    if (parser.isSet(webUrl)) {
        const QString url
            = ServiceUrl(parser.value(webUrl), { QStringLiteral("https"), QStringLiteral("http") });
        if (url.isEmpty())
            return Fail(tr("--web-url: \"%1\" is not an address like https://host[:port].")
                            .arg(parser.value(webUrl)));
        m_values.append({ QStringLiteral("/service/WebUrl"), url });
    }
    if (parser.isSet(chatHost)) {
        if (!IsHostName(parser.value(chatHost)))
            return Fail(tr("--chat-host: \"%1\" is not a host name.").arg(parser.value(chatHost)));
        m_values.append({ QStringLiteral("/service/ChatHost"), parser.value(chatHost) });
    }
    if (parser.isSet(chatPort)) {
        bool ok = false;
        // "abc" and "-1" leave ok false; "70000" converts but fails the range check.
        const uint port = parser.value(chatPort).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return Fail(tr("--chat-port: \"%1\" is not a port number from 1 to 65535.")
                            .arg(parser.value(chatPort)));
        m_values.append({ QStringLiteral("/service/ChatPort"), int(port) });
    }
    if (parser.isSet(caCertificates)) {
        const QString path = parser.value(caCertificates);
        // An empty path queues a null value, which Apply turns into removing the key.
        if (path.isEmpty()) {
            m_values.append({ QStringLiteral("/service/CaCertificates"), QVariant() });
        } else {
            const QFileInfo file(path);
            if (!file.isFile() || !file.isReadable())
                return Fail(tr("--ca-certificates: \"%1\" is not a readable file.").arg(path));
            // The file is read now so that a file without a single certificate fails at start. The
            // absolute path is stored, so it stays right whatever the working directory is when
            // the setting is read later.
            if (QSslCertificate::fromPath(file.absoluteFilePath(), QSsl::Pem).isEmpty())
                return Fail(tr("--ca-certificates: \"%1\" holds no PEM certificate.").arg(path));
            m_values.append({ QStringLiteral("/service/CaCertificates"), file.absoluteFilePath() });
        }
    }
    return Outcome::Run;
}

void CommandLine::Apply(QSettings &store) const
{
    // Values are written in the order Parse queued them.
    for (const auto &value : m_values) {
        if (value.second.isNull())
            store.remove(value.first);
        else
            store.setValue(value.first, value.second);
    }
    // sync writes the changes out at once rather than at some later point.
    store.sync();
}

QStringList CommandLine::Requests()
{
    return { QStringLiteral("memo"), QStringLiteral("snap") };
}

// After a failure, Apply writes nothing and Request is empty; the message is returned by Output.
CommandLine::Outcome CommandLine::Fail(const QString &message)
{
    m_values.clear();
    m_request.clear();
    m_output = message;
    return Outcome::Error;
}
