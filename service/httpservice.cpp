/*
 * Serves the HTTPS side of the service with cpp-httplib, routing requests by path prefix to
 * control endpoints, the XML API, pictures, site pages, shared snaps and stored diary files. POST
 * uploads with a body to the diaries and screensnaps endpoints take their own route, which streams
 * them to a temporary file; everything else goes through handle. Requests other than control ones
 * are first written to the request journal. A fault queued through the control endpoint may then
 * answer them instead. Uploads are parsed as multipart and stored as PNG and JSON pairs under the
 * data directory. start must succeed before anything is served, and stop joins the server thread.
 */
#include "httpservice.h"

#include "answerxml.h"
#include "multipartbody.h"
#include "picturemaker.h"
#include "pipeliningtlsserver.h"
#include "requestjournal.h"
#include "servicestate.h"
#include "webpages.h"

#include <httplib.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <atomic>

Q_LOGGING_CATEGORY(lcUpload, "kw.service.upload")

namespace {

// cpp-httplib parses multipart bodies itself and drops parts it does not understand; the
// pre-routing step renames the type so the raw body reaches the handler, which parses it.
const char kOriginalType[] = "X-Kw-Original-Content-Type";
const char kXmlType[] = "application/xml";
const char kHtmlType[] = "text/html; charset=utf-8";
// 64 MiB, i.e. 67108864 bytes; httplib refuses longer bodies.
const qint64 kMaxBody = 64 * 1024 * 1024;
const time_t kKeepAliveSeconds = 75;
const size_t kWorkers = 32;

QString str(const std::string &s)
{
    // Decodes the bytes as UTF-8.
    return QString::fromStdString(s);
}
QString latin1(const std::string &s)
{
    // One character per byte, so any byte sequence maps to text and back unchanged.
    return QString::fromLatin1(s.data(), int(s.size()));
}
std::string bytes(const QByteArray &b)
{
    // The length is passed explicitly, so embedded null bytes are kept.
    return std::string(b.constData(), size_t(b.size()));
}

// A value the client sent in a form body or query: percent-encoded Latin-1 bytes.
QString clientParam(const httplib::Request &req, const char *name)
{
    return req.has_param(name) ? latin1(req.get_param_value(name)) : QString();
}

QString param(const httplib::Request &req, const char *name)
{
    // Decodes as UTF-8, unlike clientParam.
    return req.has_param(name) ? str(req.get_param_value(name)) : QString();
}

void setXml(httplib::Response &res, const QByteArray &body, int status = 200)
{
    res.status = status;
    res.set_content(bytes(body), kXmlType);
}

void setHtml(httplib::Response &res, const QByteArray &body, int status = 200)
{
    res.status = status;
    res.set_content(bytes(body), kHtmlType);
}

const char kHttpDate[] = "ddd, dd MMM yyyy HH:mm:ss 'GMT'";

QByteArray httpDate(const QDateTime &time)
{
    // The C locale keeps English day and month names whatever the system locale is.
    return QLocale::c().toString(time.toUTC(), QLatin1String(kHttpDate)).toLatin1();
}

// The time the service began serving pictures: when made-once pictures last changed.
const QDateTime &picturesSince()
{
    // A function-local static is set once, on the first call, and then shared by all threads.
    static const QDateTime since = QDateTime::currentDateTimeUtc();
    return since;
}

// True when the request's validators show that the client holds the picture with this tag and
// time: If-None-Match decides when present, else If-Modified-Since.
bool notModified(const httplib::Request &req, const QByteArray &etag, const QDateTime &modified)
{
    if (req.has_header("If-None-Match")) {
        const QByteArray tags = QByteArray::fromStdString(req.get_header_value("If-None-Match"));
        // A list such as W/"ab", "cd" is split on commas. The W/ prefix is dropped, so weak and
        // strong tags both compare against the quoted etag.
        for (QByteArray tag : tags.split(',')) {
            tag = tag.trimmed();
            if (tag.startsWith("W/"))
                tag = tag.mid(2);
            if (tag == "*" || tag == etag)
                return true;
        }
        return false;
    }
    if (!req.has_header("If-Modified-Since"))
        return false;
    QDateTime since = QLocale::c().toDateTime(
        str(req.get_header_value("If-Modified-Since")), QLatin1String(kHttpDate));
    // toDateTime reads the clock time as local; setting the spec to UTC keeps the same fields and
    // reads them as GMT, as the header means.
    since.setTimeSpec(Qt::UTC);
    // Compared in whole seconds because the header has no milliseconds. For example, a picture
    // modified at 10:00:00.700 checked against a header of 10:00:00 counts as not modified.
    return since.isValid() && modified.toSecsSinceEpoch() <= since.toSecsSinceEpoch();
}

bool isLoopback(const std::string &address)
{
    const QHostAddress a(str(address));
    // Addresses written as ::ffff:127. followed by the rest of an IPv4 loopback address also
    // count.
    return a.isLoopback() || str(address).startsWith(QLatin1String("::ffff:127."));
}

bool isPng(const QByteArray &data)
{
    // Checks only the eight-byte PNG signature.
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

QString randomCode(int length)
{
    // sizeof alphabet minus one leaves out the terminating null, so every index picks a real
    // character.
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < length; ++i)
        code
            += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return code;
}

bool writeJson(const QString &path, const QJsonObject &o)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(o).toJson()) >= 0
        && file.flush();
}

bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

bool truthy(const QString &v)
{
    // Only "1" and "true" in any letter case count; anything else, empty included, is false.
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString hashPassword(const QString &salt, const QString &password)
{
    // The salt and password are joined by a colon, so salt abc and password pw hash the UTF-8
    // bytes of abc:pw. The result is 64 hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(
        (salt + QLatin1Char(':') + password).toUtf8(), QCryptographicHash::Sha256)
                                   .toHex());
}

} // namespace

HttpService::HttpService(ServiceState &state, RequestJournal &journal, PictureMaker &pictures,
    WebPages &pages, const Options &options, ChatSender chatSender)
    : m_state(state)
    , m_journal(journal)
    , m_pictures(pictures)
    , m_pages(pages)
    , m_options(options)
    , m_chatSender(std::move(chatSender))
{
    // A configured public URL wins. Trailing slashes are removed so that later joins with paths
    // starting with / give exactly one slash.
    if (!m_options.publicUrl.isEmpty()) {
        m_baseUrl = m_options.publicUrl;
        while (m_baseUrl.endsWith(QLatin1Char('/')))
            m_baseUrl.chop(1);
    } else {
        QHostAddress listen(m_options.listen);
        QString host = m_options.listen;
        if (listen == QHostAddress::AnyIPv4 || listen == QHostAddress::AnyIPv6
            || listen == QHostAddress::Any)
            host = QStringLiteral("127.0.0.1");
        else if (listen.protocol() == QAbstractSocket::IPv6Protocol)
            host = QLatin1Char('[') + host + QLatin1Char(']');
        m_baseUrl = QStringLiteral("https://%1:%2").arg(host).arg(m_options.port);
    }
}

HttpService::~HttpService()
{
    stop();
}

// Builds and configures the TLS server, registers the routes and binds, then serves on m_thread.
// On a false return, error holds the reason.
bool HttpService::start(const QString &certificatePath, const QString &keyPath, QString *error)
{
    m_server = std::make_unique<PipeliningTlsServer>(
        certificatePath.toLocal8Bit().constData(), keyPath.toLocal8Bit().constData());
    if (!m_server->is_valid()) {
        *error = QStringLiteral("cannot set up TLS with %1").arg(certificatePath);
        return false;
    }
    m_server->set_payload_max_length(kMaxBody);
    m_server->set_tcp_nodelay(true); // answers are written when complete; no Nagle wait
    m_server->set_keep_alive_max_count(1000);
    // Idle connections stay past a minute, so that clients refreshing each minute reuse them.
    m_server->set_keep_alive_timeout(kKeepAliveSeconds);
    // Each open connection holds a worker while idle: enough workers that kept connections
    // never keep new ones waiting.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // Read timeout of 30 seconds.
    m_server->set_read_timeout(30);
    m_server->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("multipart/", 0) == 0) {
            // The request is const in this callback, so its headers are changed in place. The
            // handler and the journal then see octet-stream, with the original type under
            // kOriginalType. Returning Unhandled lets normal routing go on.
            auto &headers = const_cast<httplib::Headers &>(req.headers);
            headers.erase("Content-Type");
            headers.emplace("Content-Type", "application/octet-stream");
            headers.emplace(kOriginalType, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler
        = [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); };
    m_server->Get(".*", handler);
    // uploads with a body stream to disk; without one they take the common way
    m_server->Post("/kwd/(diaries|screensnaps)/[^/]*",
        [this](const httplib::Request &req, httplib::Response &res,
            const httplib::ContentReader &reader) { handleSpooledUpload(req, res, reader); });
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);

    // Binding here, before the thread starts, lets a busy port be reported to the caller.
    if (!m_server->bind_to_port(m_options.listen.toStdString().c_str(), m_options.port)) {
        *error = QStringLiteral("cannot listen on %1 port %2")
                     .arg(m_options.listen)
                     .arg(m_options.port);
        return false;
    }
    // listen_after_bind blocks until stop is called, so it runs on its own thread.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return true;
}

void HttpService::stop()
{
    // stop makes listen_after_bind return. joinable covers a start that failed before the thread
    // existed, and a repeated call.
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString HttpService::updateFileName() const
{
    QString version = m_options.updateVersion;
    // Anything other than letters, digits and dots becomes an underscore; e.g. version 2.1-rc 3
    // gives kestrelworkshop-client-2.1_rc_3.deb.
    version.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]")), QStringLiteral("_"));
    return QStringLiteral("kestrelworkshop-client-%1.deb").arg(version);
}

void HttpService::handle(const httplib::Request &req, httplib::Response &res)
{
    const QString path = str(req.path);
    // Control requests return before the journal and fault steps, so test setup is never
    // journalled and never meets a fault.
    if (path.startsWith(QLatin1String("/_control/"))) {
        handleControl(req, res);
        return;
    }
    // Journalling comes before faults, so a request answered by a fault is still recorded.
    journal(req);
    if (applyFault(req, res))
        return;

    if (path.startsWith(QLatin1String("/kwd/")))
        handleApi(req, res);
    else if (path.startsWith(QLatin1String("/pictures/")))
        handlePicture(req, res);
    else if (path.startsWith(QLatin1String("/Sites/1/Main/")))
        handleSite(req, res);
    else if (path.startsWith(QLatin1String("/s/")))
        handleSnap(req, res);
    else if (path.startsWith(QLatin1String("/diaries/")))
        handleDiaryFile(req, res);
    else if (path == QLatin1String("/"))
        setHtml(res, m_pages.sitePage(QStringLiteral("aboutus.php"), QString()));
    else
        setHtml(res, m_pages.notFound(), 404);
}

void HttpService::handleSpooledUpload(
    const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
{
    // Heap use is read before the body arrives, so the difference later passed to uploadStored
    // covers the whole upload.
    const qint64 heapAtStart = ServiceState::heapInUse();
    const QString dir = QDir(m_options.dataDir).filePath(QStringLiteral("incoming"));
    // QTemporaryFile replaces XXXXXX with a unique suffix and removes the file when spool goes out
    // of scope.
    QTemporaryFile spool(QDir(dir).filePath(QStringLiteral("upload-XXXXXX")));
    bool spooled = QDir().mkpath(dir) && spool.open();
    // The callback always returns true, so the whole body is read even after a write fails.
    // spooled records the failure and is checked once the request is complete.
    const bool received = reader([&](const char *data, size_t length) {
        spooled = spooled && spool.write(data, qint64(length)) == qint64(length);
        return true;
    });
    if (!received)
        return; // the connection broke off; httplib closes it
    spooled = spooled && spool.flush();
    // The journal reads the body from the spool file instead of from memory.
    journal(req, &spool);
    if (applyFault(req, res))
        return;
    if (!spooled) {
        qCWarning(lcUpload, "upload to %s could not be spooled: %s", req.path.c_str(),
            qPrintable(spool.errorString()));
        setXml(res, AnswerXml::errors(QStringLiteral("The upload could not be stored")), 500);
        return;
    }
    const qint64 size = spool.size();
    // Mapping avoids copying the upload into memory, and an empty spool maps nothing and gives an
    // empty raw buffer. raw points into the mapping, which lives as long as spool, i.e. until this
    // function returns after handleUpload.
    uchar *mapped = size > 0 ? spool.map(0, size) : nullptr;
    if (size > 0 && !mapped) {
        setXml(res, AnswerXml::errors(QStringLiteral("The upload could not be stored")), 500);
        return;
    }
    const QByteArray raw = mapped
        ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(size))
        : QByteArray();
    handleUpload(
        req, res, str(req.path).startsWith(QLatin1String("/kwd/screensnaps/")), raw, heapAtStart);
}

// Records one request as a JSON entry with the time, method, path, raw query, headers, remote
// address and body. httplib's REMOTE_ and LOCAL_ pseudo headers are left out.
void HttpService::journal(const httplib::Request &req, QIODevice *body)
{
    QJsonObject headers;
    QString contentType;
    for (const auto &h : req.headers) {
        QString name = str(h.first);
        if (name == QLatin1String("REMOTE_ADDR") || name == QLatin1String("REMOTE_PORT")
            || name == QLatin1String("LOCAL_ADDR") || name == QLatin1String("LOCAL_PORT"))
            continue;
        // When the pre-routing step replaced the type, the substituted value is skipped, and the
        // original is recorded as Content-Type instead.
        if (name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0
            && req.has_header(kOriginalType))
            continue;
        if (name == QLatin1String(kOriginalType))
            name = QStringLiteral("Content-Type");
        const QString value = latin1(h.second);
        if (name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
            contentType = value;
        // Repeated headers are joined, e.g. two Accept headers a and b give "a, b".
        headers.insert(name,
            headers.contains(name) ? headers.value(name).toString() + QStringLiteral(", ") + value
                                   : value);
    }
    const std::string::size_type q = req.target.find('?');
    QJsonObject entry { { "time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs) },
        { "method", str(req.method) }, { "path", str(req.path) },
        { "query", q == std::string::npos ? QString() : latin1(req.target.substr(q + 1)) },
        { "headers", headers }, { "remote", str(req.remote_addr) } };
    QBuffer inRequest;
    // Without a spool file, the body is the request's in-memory body, shared by fromRawData
    // without copying for the length of this call.
    if (!body) {
        inRequest.setData(QByteArray::fromRawData(req.body.data(), int(req.body.size())));
        inRequest.open(QIODevice::ReadOnly);
        body = &inRequest;
    }
    // The last argument tells the journal whether the body is multipart.
    m_journal.append(entry, body, contentType.startsWith(QLatin1String("multipart/")));
}

bool HttpService::applyFault(const httplib::Request &req, httplib::Response &res)
{
    const auto fault = m_state.takeFault(str(req.path));
    if (!fault)
        return false;
    // The sleep blocks this worker thread. Delays above 120000 ms are refused when a fault is
    // added.
    if (fault->delayMs > 0)
        QThread::msleep(ulong(fault->delayMs));
    if (fault->drop) {
        // the answer's head goes out, then the connection closes before the promised body
        res.set_content_provider(
            4096, kXmlType, [](size_t, size_t, httplib::DataSink &) { return false; });
        return true;
    }
    if (fault->malformed) {
        // The body breaks off inside unclosed elements, after a Success of 1. The status defaults
        // to 200 when the fault sets none.
        setXml(res,
            QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>"
                              "<Success>1</Success><numeric-key><Room_ID>1</Room_ID>"
                              "<Room_Name>Bro</ken></numeric-key"),
            fault->status ? fault->status : 200);
        return true;
    }
    if (fault->status) {
        // With a message, the body is an errors answer without a Success field; without one, the
        // body is empty.
        setXml(res, fault->hasMessage ? AnswerXml::errors(fault->message, false) : QByteArray(),
            fault->status);
        if (!fault->hasMessage)
            res.set_content(std::string(), kXmlType);
        return true;
    }
    return false; // a pure delay: answer normally
}

// Test control over the service state, answered in JSON. Each path is matched exactly, and
// parameters come from the query or form.
void HttpService::handleControl(const httplib::Request &req, httplib::Response &res)
{
    if (!isLoopback(req.remote_addr)) {
        res.status = 403;
        res.set_content("control endpoint is for loopback only\n", "text/plain");
        return;
    }
    const QString path = str(req.path);
    auto json = [&res](const QJsonObject &o, int status = 200) {
        res.status = status;
        res.set_content(
            QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    };

    if (path == QLatin1String("/_control/fault")) {
        ServiceState::Fault f;
        f.path = param(req, "path");
        // count defaults to 1 when absent. A status of 0 means the fault changes no status and
        // only delays, drops or garbles the answer.
        f.count = req.has_param("count") ? param(req, "count").toInt() : 1;
        f.status = param(req, "status").toInt();
        f.hasMessage = req.has_param("message");
        f.message = param(req, "message");
        f.malformed = truthy(param(req, "malformed"));
        f.delayMs = param(req, "delay").toInt();
        f.drop = truthy(param(req, "drop"));
        // For example, path=/kwd/rooms/&status=503&count=2 is accepted, while status=42 or
        // delay=-5 is answered with 400.
        if (f.path.isEmpty() || f.count < 1 || f.delayMs < 0 || f.delayMs > 120000
            || (f.status != 0 && (f.status < 100 || f.status > 599))) {
            json({ { "error",
                     "need a path, a count above 0, a status 100-599 and a delay "
                     "up to 120000 ms" } },
                400);
            return;
        }
        m_state.addFault(f);
        json({ { "ok", true } });
    } else if (path == QLatin1String("/_control/faults/clear")) {
        m_state.clearFaults();
        json({ { "ok", true } });
    } else if (path == QLatin1String("/_control/member")) {
        std::optional<ServiceState::Member> m;
        // The first of id, login and userName present selects the member; the others are then
        // ignored.
        if (req.has_param("id"))
            m = m_state.member(param(req, "id").toInt());
        else if (req.has_param("login"))
            m = m_state.memberByLogin(param(req, "login"));
        else if (req.has_param("userName"))
            m = m_state.memberByUserName(param(req, "userName"));
        if (!m) {
            json({ { "error", "no such member" } }, 404);
            return;
        }
        // status is applied first, so a rejected status leaves the member unchanged.
        if (req.has_param("status") && !m_state.setChatStatus(m->id, param(req, "status"))) {
            json({ { "error", "status must be online, do not disturb or offline" } }, 400);
            return;
        }
        if (req.has_param("memo"))
            m_state.setMemo(m->id, param(req, "memo"));
        if (req.has_param("timeText"))
            m_state.setTimeText(m->id, param(req, "timeText"));
        // team reads as 0 when absent, and the last-work text is passed empty.
        if (req.has_param("tracking"))
            m_state.setTracking(
                m->id, truthy(param(req, "tracking")), param(req, "team").toInt(), QString());
        json({ { "ok", true } });
    } else if (path == QLatin1String("/_control/journal")) {
        res.set_content(bytes(m_journal.contents()), "application/x-ndjson");
    } else if (path == QLatin1String("/_control/journal/clear")) {
        m_journal.clear();
        json({ { "ok", true } });
    } else if (path == QLatin1String("/_control/chat")) {
        const QString to = param(req, "to");
        // An unset chat sender is answered the same way as a missing recipient.
        if (to.isEmpty() || !m_chatSender) {
            json({ { "error", "need a recipient" } }, 400);
            return;
        }
        const bool sent = m_chatSender(to, param(req, "text"));
        // A false from the sender becomes 404.
        json({ { "sent", sent } }, sent ? 200 : 404);
    } else if (path == QLatin1String("/_control/state")) {
        json(m_state.toJson());
    } else {
        json({ { "error", "unknown control path" } }, 404);
    }
}

void HttpService::handleApi(const httplib::Request &req, httplib::Response &res)
{
    const QString path = str(req.path);
    // every endpoint ends in one free segment (":var"); what comes before it selects it
    const QString endpoint = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);

    if (endpoint == QLatin1String("/kwd/updates/files/")) {
        // Only the file name built from the configured version is served; any other name gets 404
        // with no body.
        if (path.mid(endpoint.size()) != updateFileName()) {
            res.status = 404;
            return;
        }
        QByteArray data;
        // If the configured update file cannot be opened, data stays empty and an empty package
        // body is sent with status 200.
        if (!m_options.updateFile.isEmpty()) {
            QFile file(m_options.updateFile);
            if (file.open(QIODevice::ReadOnly))
                data = file.readAll();
        } else {
            data = QStringLiteral("KestrelWorkshop Team Room client %1 (reference service "
                                  "placeholder package)\n")
                       .arg(m_options.updateVersion)
                       .toUtf8();
        }
        res.set_content(bytes(data), "application/vnd.debian.binary-package");
        return;
    }
    if (endpoint == QLatin1String("/kwd/")) {
        handleLogin(req, res);
        return;
    }
    if (endpoint == QLatin1String("/kwd/diaries/")
        || endpoint == QLatin1String("/kwd/screensnaps/")) {
        // Reached by methods and bodies that the spooled POST route does not take; the in-memory
        // body is shared without copying.
        handleUpload(req, res, endpoint == QLatin1String("/kwd/screensnaps/"),
            QByteArray::fromRawData(req.body.data(), int(req.body.size())),
            ServiceState::heapInUse());
        return;
    }
    if (endpoint == QLatin1String("/kwd/updates/")) {
        setXml(res,
            AnswerXml()
                .field("Version", m_options.updateVersion)
                .field("Download_URL",
                    m_baseUrl + QStringLiteral("/kwd/updates/files/") + updateFileName())
                .toBytes());
        return;
    }
    if (endpoint == QLatin1String("/kwd/about/us/")) {
        setXml(res,
            AnswerXml()
                .field("About_Title", "KestrelWorkshop Team Room")
                .field("About_Desc",
                    "KestrelWorkshop Team Room keeps your team together: see who "
                    "works on what, track your time and chat with your team.")
                .toBytes());
        return;
    }
    if (endpoint == QLatin1String("/kwd/about/")) {
        AnswerXml xml;
        for (const ServiceState::Tool &t : m_state.tools()) {
            xml.item({ { "Tools_Title", t.title },
                { "Tools_URL", t.url.startsWith(QLatin1Char('/')) ? m_baseUrl + t.url : t.url },
                { "Tools_Image",
                    m_baseUrl + QStringLiteral("/pictures/tools/%1.png").arg(t.key) } });
        }
        setXml(res, xml.toBytes());
        return;
    }

    // Only these four endpoints need a hash key, so unknown ones are answered with 404 before any
    // key check.
    const bool known = endpoint == QLatin1String("/kwd/rooms/")
        || endpoint == QLatin1String("/kwd/room_members/")
        || endpoint == QLatin1String("/kwd/online/") || endpoint == QLatin1String("/kwd/work/");
    if (!known) {
        setXml(res, AnswerXml::errors(QStringLiteral("Unknown request")), 404);
        return;
    }
    // The key comes from the query or form, read as Latin-1 bytes.
    const auto me = m_state.memberForKey(clientParam(req, "Hash_Key"));
    if (!me) {
        setXml(res, AnswerXml::errors(QStringLiteral("Invalid or expired hash key")));
        return;
    }

    if (endpoint == QLatin1String("/kwd/rooms/")) {
        AnswerXml xml;
        for (const ServiceState::Team &t : m_state.teamsOf(me->id))
            xml.item({ { "Room_ID", QString::number(t.id) }, { "Room_Name", t.name },
                { "Room_Description", t.description } });
        setXml(res, xml.toBytes());
    } else if (endpoint == QLatin1String("/kwd/room_members/")) {
        // A missing or non-numeric Room_ID reads as 0, which then has to match one of the member's
        // teams.
        const int roomId = param(req, "Room_ID").toInt();
        bool mine = false;
        for (const ServiceState::Team &t : m_state.teamsOf(me->id))
            mine = mine || t.id == roomId;
        if (!mine) {
            setXml(
                res, AnswerXml::errors(QStringLiteral("You are not a member of this team"), false));
            return;
        }
        AnswerXml xml;
        for (const ServiceState::Member &m : m_state.membersOf(roomId)) {
            // Only a member who is tracking and not offline gets an activity picture link; the
            // others get an empty field.
            const bool working = m.tracking && m.chatStatus != QLatin1String("offline");
            xml.item({ { "Member_ID", QString::number(m.id) }, { "Member_NameF", m.firstName },
                { "Member_NameL", m.lastName }, { "Member_Username", m.userName },
                { "Member_ChatStatus", m.chatStatus },
                { "Member_ProfilePicture",
                    m.hasPicture ? m_baseUrl + QStringLiteral("/pictures/avatars/%1.png").arg(m.id)
                                 : QString() },
                { "Contractor_Memo", m.memo }, { "Contractor_Time", m.timeText },
                { "Contractor_ActivityPicture",
                    working ? m_baseUrl + QStringLiteral("/pictures/activity/%1.png").arg(m.id)
                            : QString() } });
        }
        setXml(res, xml.toBytes());
    } else if (endpoint == QLatin1String("/kwd/online/")) {
        if (!m_state.setChatStatus(me->id, clientParam(req, "User_ChatStatus"))) {
            setXml(res, AnswerXml::errors(QStringLiteral("Unknown chat status")));
            return;
        }
        setXml(res, AnswerXml::success());
    } else { // work
        const QString action = param(req, "Action_Type");
        const int roomId = param(req, "User_TeamRoomID").toInt();
        bool mine = false;
        for (const ServiceState::Team &t : m_state.teamsOf(me->id))
            mine = mine || t.id == roomId;
        // Both failures answer 200 with an errors body, and the team message wins when both checks
        // fail.
        if (!mine || (action != QLatin1String("start") && action != QLatin1String("stop"))) {
            setXml(res,
                AnswerXml::errors(!mine ? QStringLiteral("You are not a member of this team")
                                        : QStringLiteral("Unknown action")));
            return;
        }
        // An unparsable User_Time falls back to the server clock. For example, 09:30:15 stores the
        // current date followed by " 09:30", since seconds are dropped.
        const QTime time = QTime::fromString(param(req, "User_Time"), QStringLiteral("HH:mm:ss"));
        const QString lastWork = QDate::currentDate().toString(Qt::ISODate) + QLatin1Char(' ')
            + (time.isValid() ? time : QTime::currentTime()).toString(QStringLiteral("HH:mm"));
        m_state.setTracking(me->id, action == QLatin1String("start"), roomId, lastWork);
        setXml(res, AnswerXml::success());
    }
}

void HttpService::handleLogin(const httplib::Request &req, httplib::Response &res)
{
    // login is read as Latin-1 and the password digest as UTF-8. If either is empty, the request
    // fails without calling signIn.
    const QString login = clientParam(req, "login");
    const QString digest = param(req, "password");
    ServiceState::Member m;
    const auto key
        = login.isEmpty() || digest.isEmpty() ? std::nullopt : m_state.signIn(login, digest, &m);
    if (!key) {
        // A failed sign-in answers 403 with no Success field.
        setXml(res, AnswerXml::errors(QStringLiteral("Incorrect login or password"), false), 403);
        return;
    }
    // The picture links are always sent here, whereas room_members leaves the avatar link empty
    // for members without a picture.
    setXml(res,
        AnswerXml()
            .field("Member_ID", m.id)
            .field("Hash_Key", *key)
            .field("User_ProfilePicture",
                m_baseUrl + QStringLiteral("/pictures/avatars/%1.png").arg(m.id))
            .field("Contractor_ActivityPicture",
                m_baseUrl + QStringLiteral("/pictures/activity/%1.png").arg(m.id))
            .field("User_ChatStatus", m.chatStatus)
            .field("Member_NameF", m.firstName)
            .field("Member_NameL", m.lastName)
            .field("Contractor_LastWork", m.lastWork)
            .field("Member_Username", m.userName)
            .toBytes());
}

// Serves both spooled and in-memory uploads. It parses the multipart body, then checks in order
// the key, the PNG image, the team and the counters before storing anything. Diaries go to
// diaries/<id>/<date>/ and become the member's last diary image. Snaps go to snaps/ under a new
// code and answer with a share URL.
void HttpService::handleUpload(const httplib::Request &req, httplib::Response &res, bool snap,
    const QByteArray &raw, qint64 heapAtStart)
{
    const QString prefix = snap ? QStringLiteral("Screensnap_") : QStringLiteral("Diary_");
    MultipartBody body;
    // The boundary is read from kOriginalType, which only the pre-routing step sets. For a request
    // sent without a multipart type, the header value is an empty string.
    if (!body.parse(raw,
            MultipartBody::boundaryOf(
                QByteArray::fromStdString(req.get_header_value(kOriginalType))))) {
        setXml(res, AnswerXml::errors(QStringLiteral("Malformed upload: ") + body.error()));
        return;
    }
    // Here the hash key is a form part, and a bad key answers 403.
    const auto me = m_state.memberForKey(body.text(QStringLiteral("Hash_Key")));
    if (!me) {
        setXml(res, AnswerXml::errors(QStringLiteral("Invalid or expired hash key")), 403);
        return;
    }
    const MultipartBody::Part *image = body.part(prefix + QStringLiteral("Image"));
    if (!image || !isPng(image->data)) {
        setXml(res, AnswerXml::errors(QStringLiteral("The image is missing or not a PNG picture")));
        return;
    }
    // The same team check as the other endpoints, with the room number taken from the TeamRoomID
    // part.
    const int roomId = body.text(prefix + QStringLiteral("TeamRoomID")).toInt();
    bool mine = false;
    for (const ServiceState::Team &t : m_state.teamsOf(me->id))
        mine = mine || t.id == roomId;
    bool numbers = true;
    // Each count must be a whole number of zero or more after trimming; e.g. " 12 " passes, while
    // "-1" or a missing part fails.
    for (const char *field : { "KeyStrokes", "MouseClicks" }) {
        bool ok = false;
        const int n = body.text(prefix + QLatin1String(field)).trimmed().toInt(&ok);
        numbers = numbers && ok && n >= 0;
    }
    if (!mine || !numbers) {
        setXml(res,
            AnswerXml::errors(!mine ? QStringLiteral("You are not a member of this team")
                                    : QStringLiteral("Key strokes and mouse clicks must "
                                                     "be numbers")));
        return;
    }

    QJsonObject fields;
    QString snapPassword;
    // Every remaining part is kept as Latin-1 text. The snap password is kept out of the JSON and
    // is stored only as a hash when the permission is Password.
    for (const MultipartBody::Part &p : body.parts()) {
        if (p.name == QLatin1String("Hash_Key") || &p == image)
            continue;
        if (p.name == QLatin1String("Screensnap_Password"))
            snapPassword = QString::fromLatin1(p.data);
        else
            fields.insert(p.name, QString::fromLatin1(p.data));
    }
    // Local time, used for the diary folder's date and the file names.
    const QDateTime now = QDateTime::currentDateTime();
    fields.insert("memberId", me->id);
    fields.insert("received", now.toString(Qt::ISODateWithMs));
    fields.insert("imageSize", image->data.size());

    if (!snap) {
        const QString dir = QDir(m_options.dataDir)
                                .filePath(QStringLiteral("diaries/%1/%2")
                                              .arg(me->id)
                                              .arg(now.date().toString(Qt::ISODate)));
        // For example, 14:03:07.045 with code Ab3x gives files 140307-045-Ab3x.png and
        // 140307-045-Ab3x.json in the member's folder for today.
        const QString base
            = now.toString(QStringLiteral("HHmmss-zzz")) + QLatin1Char('-') + randomCode(4);
        fields.insert("image", base + QStringLiteral(".png"));
        if (!QDir().mkpath(dir) || !writeBytes(QDir(dir).filePath(base + ".png"), image->data)
            || !writeJson(QDir(dir).filePath(base + ".json"), fields)) {
            setXml(res, AnswerXml::errors(QStringLiteral("The upload could not be stored")), 500);
            return;
        }
        // handlePicture makes the member's activity thumbnail from this stored path.
        m_state.setLastDiaryImage(me->id, QDir(dir).filePath(base + ".png"));
        // uploadStored gets the heap growth since the upload began.
        m_state.uploadStored(ServiceState::heapInUse() - heapAtStart);
        setXml(res, AnswerXml::success());
        return;
    }

    const QString dir = QDir(m_options.dataDir).filePath(QStringLiteral("snaps"));
    QString code;
    // New 7-character codes are drawn until no snap JSON with that name exists.
    do
        code = randomCode(7);
    while (QFile::exists(QDir(dir).filePath(code + ".json")));
    // The code is the salt, which is why it has to be chosen before the hash is made.
    if (fields.value("Screensnap_Permission").toString() == QLatin1String("Password"))
        fields.insert("passwordSha256", hashPassword(code, snapPassword));
    fields.insert("image", code + QStringLiteral(".png"));
    if (!QDir().mkpath(dir) || !writeBytes(QDir(dir).filePath(code + ".png"), image->data)
        || !writeJson(QDir(dir).filePath(code + ".json"), fields)) {
        setXml(res, AnswerXml::errors(QStringLiteral("The upload could not be stored")), 500);
        return;
    }
    m_state.uploadStored(ServiceState::heapInUse() - heapAtStart);
    // The URL is the share link /s/ plus the code, which handleSnap serves.
    setXml(res, AnswerXml().field("Success", 1).field("URL", m_baseUrl + "/s/" + code).toBytes());
}

// Pictures are made on request by PictureMaker. For activity, a thumbnail of the member's last
// diary image is preferred, and a made-up picture is used only when there is none.
void HttpService::handlePicture(const httplib::Request &req, httplib::Response &res)
{
    static const QRegularExpression re(
        QStringLiteral("^/pictures/(avatars|activity|tools)/([A-Za-z0-9_-]+)\\.png$"));
    const QRegularExpressionMatch m = re.match(str(req.path));
    QByteArray png;
    QDateTime modified = picturesSince();
    // A tool key not listed in ServiceState leaves png empty, giving 404.
    if (m.hasMatch() && m.captured(1) == QLatin1String("tools")) {
        for (const ServiceState::Tool &t : m_state.tools())
            if (t.key == m.captured(2))
                png = m_pictures.toolIcon(t.key, t.title);
    } else if (m.hasMatch()) {
        const auto member = m_state.member(m.captured(2).toInt());
        if (member && m.captured(1) == QLatin1String("avatars")) {
            png = m_pictures.avatar(member->id, member->firstName, member->lastName);
        } else if (member) {
            const QString diary = m_state.lastDiaryImage(member->id);
            if (!diary.isEmpty()) {
                // A thumbnail takes its time from the diary file's modification time.
                png = m_pictures.thumbnail(diary);
                modified = QFileInfo(diary).lastModified();
            }
            if (png.isEmpty()) {
                // A made-up picture changes every ten minutes, as captures come.
                const qint64 slot = QDateTime::currentSecsSinceEpoch() / 600 * 600;
                // Integer division rounds down to the slot start, e.g. 1250 seconds gives 1200.
                // The time, and so the picture, stay the same for ten minutes.
                modified = QDateTime::fromSecsSinceEpoch(slot);
                png = m_pictures.activity(member->id,
                    member->firstName + QLatin1Char(' ') + member->lastName,
                    modified.toLocalTime());
            }
        }
    }
    if (png.isEmpty()) {
        res.status = 404;
        return;
    }
    // The tag is the quoted MD5 of the picture bytes, so it changes whenever the bytes do.
    const QByteArray etag
        = '"' + QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex() + '"';
    res.set_header("ETag", etag.toStdString());
    res.set_header("Last-Modified", httpDate(modified).toStdString());
    // ETag and Last-Modified are set before the check, so a 304 answer carries them too.
    if (notModified(req, etag, modified)) {
        res.status = 304;
        return;
    }
    res.set_content(bytes(png), "image/png");
}

void HttpService::handleSite(const httplib::Request &req, httplib::Response &res)
{
    // Everything after /Sites/1/Main/ names the page; pages other than Work_Diary.php get the raw
    // query as Latin-1.
    const QString page = str(req.path).mid(int(strlen("/Sites/1/Main/")));
    if (page == QLatin1String("Work_Diary.php")) {
        setHtml(res, m_pages.workDiary(param(req, "ID").toInt(), param(req, "Room_ID").toInt()));
        return;
    }
    const std::string::size_type q = req.target.find('?');
    const QByteArray html = m_pages.sitePage(
        page, q == std::string::npos ? QString() : latin1(req.target.substr(q + 1)));
    // An empty result from sitePage means no such page.
    if (html.isEmpty())
        setHtml(res, m_pages.notFound(), 404);
    else
        setHtml(res, html);
}

// /s/<code> gives the snap's HTML page and /s/<code>.png its image, both behind the same password
// check.
void HttpService::handleSnap(const httplib::Request &req, httplib::Response &res)
{
    static const QRegularExpression re(QStringLiteral("^/s/([A-Za-z0-9]+)(\\.png)?$"));
    const QRegularExpressionMatch m = re.match(str(req.path));
    const QDir dir(QDir(m_options.dataDir).filePath(QStringLiteral("snaps")));
    // Without a match the file name is empty, so open fails and the same 404 is sent.
    QFile file(m.hasMatch() ? dir.filePath(m.captured(1) + ".json") : QString());
    if (!m.hasMatch() || !file.open(QIODevice::ReadOnly)) {
        setHtml(res, m_pages.notFound(), 404);
        return;
    }
    const QString code = m.captured(1);
    const QJsonObject fields = QJsonDocument::fromJson(file.readAll()).object();
    // A snap is protected when its JSON holds passwordSha256, which handleUpload writes only for
    // Password permission.
    const bool protectedSnap = fields.contains("passwordSha256");
    const QString password = param(req, "password");
    // The password must be present and must hash, with the code as salt, to the stored value.
    const bool passwordOk = !protectedSnap
        || (req.has_param("password")
            && hashPassword(code, password) == fields.value("passwordSha256").toString());
    if (m.captured(2).isEmpty()) {
        // A correct password is handed to snapPage as a ready, percent-encoded query string.
        const QString query = protectedSnap && passwordOk
            ? QStringLiteral("?password=") + QString::fromLatin1(QUrl::toPercentEncoding(password))
            : QString();
        // 403 when the password is missing or wrong; the last flag tells the page whether one was
        // sent.
        setHtml(res, m_pages.snapPage(code, fields, !passwordOk, req.has_param("password"), query),
            passwordOk ? 200 : 403);
        return;
    }
    QFile image(dir.filePath(code + ".png"));
    if (!passwordOk || !image.open(QIODevice::ReadOnly)) {
        // A wrong password answers 403 even when the image file is missing.
        res.status = passwordOk ? 404 : 403;
        return;
    }
    res.set_content(bytes(image.readAll()), "image/png");
}

void HttpService::handleDiaryFile(const httplib::Request &req, httplib::Response &res)
{
    // Matches a member id, a date of the form yyyy-mm-dd and a file name of letters, digits,
    // underscore and hyphen ending in .png, inside the data directory's diaries folder; anything
    // else is 404.
    static const QRegularExpression re(
        QStringLiteral("^/diaries/(\\d+)/(\\d{4}-\\d{2}-\\d{2})/([A-Za-z0-9_-]+\\.png)$"));
    const QRegularExpressionMatch m = re.match(str(req.path));
    QFile file(m.hasMatch() ? QDir(m_options.dataDir)
                                  .filePath(QStringLiteral("diaries/%1/%2/%3")
                                                .arg(m.captured(1), m.captured(2), m.captured(3)))
                            : QString());
    if (!m.hasMatch() || !file.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
    }
    res.set_content(bytes(file.readAll()), "image/png");
}
