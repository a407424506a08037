/*
 * Runs the built reference service as a child process on free loopback ports and gives tests a
 * blocking HTTPS client for it. start picks ports and records the arguments that restart reuses.
 * request is the single path under get, post and control, and the fault, member, journal-clear and
 * chat helpers all become form posts to the service's control endpoints. configureClient and
 * sslConfiguration point the program's settings and Qt's TLS at the service's address and CA file.
 * journal reads the request log the service writes in its data folder.
 */
#include "referenceservice.h"

#include "freeport.h"
#include "settingsprovider.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>

namespace kwtest {

QStringList ReferenceService::DemoLogins()
{
    return { "dana", "omar", "lena", "raj", "sofia", "kenji", "amara", "pierre", "mia", "tomasz",
        "hana", "lucas" };
}

ReferenceService::ReferenceService() = default;

ReferenceService::~ReferenceService()
{
    stop();
}

bool ReferenceService::start(const QString &seedFile, const QStringList &extraArgs)
{
    const QString program = BuiltProgram(QStringLiteral("service/kestrelworkshop-service"));
    // Nothing is tried when the built program is missing.
    if (!QFile::exists(program)) {
        qWarning("reference service not built: %s", qPrintable(program));
        return false;
    }
    // Up to three tries, each with fresh ports, because a port FreePort reported free may be taken
    // before the service binds it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreePort();
        // The two ports must differ, so the second is redrawn until it does.
        do
            m_xmppPort = FreePort();
        while (m_xmppPort == m_port);
        QStringList args { "--data", dataDir(), "--port", QString::number(m_port), "--xmpp-port",
            QString::number(m_xmppPort), "--listen", "127.0.0.1" };
        if (!seedFile.isEmpty())
            args << "--seed" << seedFile;
        args << extraArgs;
        // Saved so restart relaunches with the same ports and data folder, keeping URLs already
        // handed to the client valid.
        m_args = args;
        if (m_process.start(program, args, m_port, 20000) && m_process.isRunning())
            return true;
        qWarning("reference service did not start: %s", m_process.output().constData());
        m_process.stop();
    }
    return false;
}

void ReferenceService::stop()
{
    m_process.stop();
}

bool ReferenceService::restart()
{
    // Reuses m_args and m_port from the last start, with no retry on new ports.
    m_process.stop();
    return m_process.start(BuiltProgram(QStringLiteral("service/kestrelworkshop-service")), m_args,
               m_port, 20000)
        && m_process.isRunning();
}

QString ReferenceService::apiUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

QString ReferenceService::dataDir() const
{
    return QDir(m_dir.path()).filePath("service");
}

QString ReferenceService::caFile() const
{
    return QDir(dataDir()).filePath("tls/ca.pem");
}

void ReferenceService::configureClient() const
{
    // Points the program's settings at this instance: API and web URLs, chat host and port, and
    // the CA file its TLS checks use.
    SettingsProvider *settings = SettingsProvider::Instance();
    settings->SetValue("/service/ApiUrl", apiUrl());
    settings->SetValue("/service/WebUrl", webUrl());
    settings->SetValue("/service/ChatHost", chatDomain());
    settings->SetValue("/service/ChatPort", int(m_xmppPort));
    settings->SetValue("/service/CaCertificates", caFile());
}

QSslConfiguration ReferenceService::sslConfiguration() const
{
    // The system CA list stays and the service's CA is added to it; fromPath yields an empty list
    // when the file is absent.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = config.caCertificates();
    cas << QSslCertificate::fromPath(caFile());
    config.setCaCertificates(cas);
    return config;
}

QByteArray ReferenceService::request(const QByteArray &method, const QString &pathAndQuery,
    const QByteArray &body, const QByteArray &contentType, int *status)
{
    // A local manager and event loop make the call blocking; the loop ends on finished or after 30
    // seconds.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(apiUrl() + pathAndQuery));
    request.setSslConfiguration(sslConfiguration());
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    if (status)
        *status = reply->isFinished()
            ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
            : 0;
    // Only QNetworkReply errors numbered below 200, the connection and proxy failures, are logged;
    // HTTP error statuses reach the caller through status.
    if (reply->error() != QNetworkReply::NoError && reply->error() < 200)
        qWarning("reference service request %s failed: %s", qPrintable(pathAndQuery),
            qPrintable(reply->errorString()));
    delete reply;
    return answer;
}

QByteArray ReferenceService::get(const QString &pathAndQuery, int *status)
{
    return request("GET", pathAndQuery, QByteArray(), QByteArray(), status);
}

QByteArray ReferenceService::post(
    const QString &path, const QByteArray &body, const QByteArray &contentType, int *status)
{
    return request("POST", path, body, contentType, status);
}

// Every control helper ends here: a form POST to /_control/ plus path, true only for HTTP 200.
bool ReferenceService::control(const QString &path, const QUrlQuery &form, int *status)
{
    int code = 0;
    request("POST", QStringLiteral("/_control/") + path,
        form.toString(QUrl::FullyEncoded).toLatin1(), "application/x-www-form-urlencoded", &code);
    if (status)
        *status = code;
    return code == 200;
}

bool ReferenceService::injectFault(const Fault &fault)
{
    QUrlQuery form;
    form.addQueryItem("path", fault.path);
    form.addQueryItem("count", QString::number(fault.count));
    // Optional fields are sent only when set, so the service gets just the kinds of fault
    // requested.
    if (fault.status)
        form.addQueryItem("status", QString::number(fault.status));
    if (fault.withMessage)
        form.addQueryItem("message", QString::fromLatin1(QUrl::toPercentEncoding(fault.message)));
    if (fault.malformed)
        form.addQueryItem("malformed", "1");
    if (fault.delayMs)
        form.addQueryItem("delay", QString::number(fault.delayMs));
    if (fault.drop)
        form.addQueryItem("drop", "1");
    return control("fault", form);
}

// A Fault carrying only path and count; each wrapper below sets one more field.
static ReferenceService::Fault faultOn(const QString &path, int count)
{
    ReferenceService::Fault f;
    f.path = path;
    f.count = count;
    return f;
}

bool ReferenceService::injectFault(
    const QString &path, int status, const QString &message, int count)
{
    Fault f = faultOn(path, count);
    f.status = status;
    // An empty message sends no message field at all.
    f.withMessage = !message.isEmpty();
    f.message = message;
    return injectFault(f);
}

bool ReferenceService::injectMalformed(const QString &path, int count)
{
    Fault f = faultOn(path, count);
    f.malformed = true;
    return injectFault(f);
}

bool ReferenceService::injectDelay(const QString &path, int delayMs, int count)
{
    Fault f = faultOn(path, count);
    f.delayMs = delayMs;
    return injectFault(f);
}

bool ReferenceService::injectDrop(const QString &path, int count)
{
    Fault f = faultOn(path, count);
    f.drop = true;
    return injectFault(f);
}

bool ReferenceService::clearFaults()
{
    return control("faults/clear", QUrlQuery());
}

static QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool ReferenceService::setMemberStatus(const QString &login, const QString &status)
{
    QUrlQuery form;
    // The three member setters share one control endpoint and differ only in the fields they send
    // with the login.
    form.addQueryItem("login", encoded(login));
    form.addQueryItem("status", encoded(status));
    return control("member", form);
}

bool ReferenceService::setMemberMemo(const QString &login, const QString &memo)
{
    QUrlQuery form;
    form.addQueryItem("login", encoded(login));
    form.addQueryItem("memo", encoded(memo));
    return control("member", form);
}

bool ReferenceService::setMemberTracking(const QString &login, bool tracking, int teamId)
{
    QUrlQuery form;
    form.addQueryItem("login", encoded(login));
    form.addQueryItem("tracking", tracking ? "1" : "0");
    form.addQueryItem("team", QString::number(teamId));
    return control("member", form);
}

QList<QJsonObject> ReferenceService::journal() const
{
    QList<QJsonObject> entries;
    QFile file(QDir(dataDir()).filePath("requests.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // One JSON object per line in the service's requests.jsonl; blank lines and a partly written
    // last line are not objects and are skipped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject()) // a line still being written is skipped
            entries.append(doc.object());
    }
    return entries;
}

QList<QJsonObject> ReferenceService::journal(const QString &path) const
{
    QList<QJsonObject> entries;
    // Exact match on each entry's path field.
    for (const QJsonObject &o : journal())
        if (o.value("path").toString() == path)
            entries.append(o);
    return entries;
}

bool ReferenceService::clearJournal()
{
    return control("journal/clear", QUrlQuery());
}

QJsonObject ReferenceService::state()
{
    // A failed request or a non-object answer yields an empty object.
    return QJsonDocument::fromJson(get("/_control/state")).object();
}

bool ReferenceService::sendChatMessageFromServer(const QString &to, const QString &text)
{
    // Asks the service to send a chat message to the given address, through the chat control
    // endpoint.
    QUrlQuery form;
    form.addQueryItem("to", encoded(to));
    form.addQueryItem("text", encoded(text));
    return control("chat", form);
}

} // namespace kwtest
