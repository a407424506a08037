#include "restapi.h"

#include "answerdigest.h"
#include "apifields.h"
#include "apilogwriter.h"
#include "intervals.h"
#include "knownimagereader.h"
#include "multipartbody.h"
#include "networkwatcher.h"
#include "picturesizes.h"
#include "settingsprovider.h"
#include "statustraits.h"
#include "xmlanswerreader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcApi, "kw.api")

namespace {

// The request attribute that carries the state; a request without it reads as NoState.
const QNetworkRequest::Attribute StateAttribute = QNetworkRequest::User;
const QNetworkRequest::Attribute TicketAttribute
    = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
const char TooLargeProperty[] = "kwAnswerTooLarge";
const char TlsGenerationProperty[] = "kwTlsGeneration";

const char AcceptValue[] = "Mozilla/5.0 (Windows NT 5.1; rv:5.0) Gecko/20100101 Firefox/5.0";
const char CookieValue[] = "\tkw_visit=1; kw_client=teamroom";

RestAPI::OnlineTest &OnlineTestOverride()
{
    static RestAPI::OnlineTest test;
    return test;
}

// How often the authorities file is looked at for changes, at most.
constexpr int TrustCheckMs = 1000;

struct Trust
{
    QMutex mutex;
    QString path;
    qint64 modifiedNs = 0;
    qint64 size = -1;
    QElapsedTimer checked;
    QSslConfiguration config;
    bool valid = false;
    int generation = 0; // changes with every new configuration
};

Trust &TrustCache()
{
    static Trust trust;
    return trust;
}

// The authorities of the "/service/CaCertificates" file only, or the system's when no file is
// set (looked up by OpenSSL as a chain needs them, never all read in). Made once, and made again
// when the setting names another file or that file changed; the file is looked at no more than
// once every TrustCheckMs.
QSslConfiguration TlsConfiguration(int *generation)
{
    Trust &cache = TrustCache();
    QMutexLocker lock(&cache.mutex);
    const QString caFile = SettingsProvider::Instance()
                               ->Value(QStringLiteral("/service/CaCertificates"), QString())
                               .toString();
    const bool samePath = cache.valid && cache.path == caFile;
    if (samePath && (caFile.isEmpty() || !cache.checked.hasExpired(TrustCheckMs))) {
        *generation = cache.generation;
        return cache.config;
    }
    // The modification time as the file system keeps it (ns since the epoch): a conversion
    // through the local zone would read the zone file at every check.
    qint64 modifiedNs = 0;
    qint64 size = -1;
    if (!caFile.isEmpty()) {
        struct stat st = {};
        if (::stat(QFile::encodeName(caFile).constData(), &st) == 0) {
            modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            size = st.st_size;
        }
        cache.checked.start();
    }
    if (samePath && cache.modifiedNs == modifiedNs && cache.size == size) {
        *generation = cache.generation;
        return cache.config;
    }

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!caFile.isEmpty()) {
        // also when it holds none: a file that cannot be read trusts nobody
        const QList<QSslCertificate> trusted = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (trusted.isEmpty())
            qCWarning(lcApi) << "no certificate could be read from" << caFile;
        config.setCaCertificates(trusted);
    }
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    cache.path = caFile;
    cache.modifiedNs = modifiedNs;
    cache.size = size;
    cache.config = config;
    cache.valid = true;
    *generation = ++cache.generation;
    return config;
}

// The text after the last "." of the URL's path.
QString PathSuffix(const QUrl &url)
{
    const QString path = url.path();
    const int dot = path.lastIndexOf('.');
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QPixmap DecodePng(const QByteArray &body)
{
    KnownImageReader known(body, "png");
    return QPixmap::fromImageReader(&known.Reader());
}

// A network manager. The first one made on the application's thread is made while no plugin
// folder is on the library path: the network library's view of the network, which the first
// manager sets up once for the process, then has no bearer plugins (about half a megabyte
// mapped with their libraries, and a scan of the interfaces now and then). Nothing here reads
// that view; NetworkWatcher tells whether the machine is online.
std::shared_ptr<QNetworkAccessManager> NewManager()
{
    static bool bearerSetUp = false;
    const QCoreApplication *app = QCoreApplication::instance();
    if (bearerSetUp || !app || app->thread() != QThread::currentThread())
        return std::make_shared<QNetworkAccessManager>();
    bearerSetUp = true;
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    auto manager = std::make_shared<QNetworkAccessManager>();
    QCoreApplication::setLibraryPaths(paths);
    return manager;
}

// One manager, and so one pool of connections, for all clients on this thread; it goes with the
// last of them.
std::shared_ptr<QNetworkAccessManager> SharedManager()
{
    static std::weak_ptr<QNetworkAccessManager> shared;
    std::shared_ptr<QNetworkAccessManager> manager = shared.lock();
    if (manager && manager->thread() == QThread::currentThread())
        return manager;
    manager = NewManager();
    manager->setProxy(QNetworkProxy());
    if (shared.expired())
        shared = manager;
    return manager;
}

// The request found no service to talk to: nothing of it was received.
bool IsConnectFailure(int error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// The error a reply of the network manager reports for an HTTP status.
int ErrorOfStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

void RegisterMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<RestAPI::ApiState>("RestAPI::ApiState");
        qRegisterMetaType<RestAPI::SecurityUserInfo>("RestAPI::SecurityUserInfo");
        qRegisterMetaType<RestAPI::UpdateInfo>("RestAPI::UpdateInfo");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

QList<QSslCertificate> RestAPI::TrustedAuthorities()
{
    int generation = 0;
    return TlsConfiguration(&generation).caCertificates();
}

RestAPI::RestAPI(QString login, QString password, QObject *parent)
    : QObject(parent)
{
    RegisterMetaTypes();
    m_login = login;
    m_password = password;
    m_manager = SharedManager();
    m_cookies = new QNetworkCookieJar(this);
    FillEndpoints();
    SetLoginData(login, password);

    connect(&m_avatars, &PictureQueue::PictureWanted, this,
        [this](const QUrl &url) { GetPicture(UsersAvatarsState, m_avatars, url); });
    connect(&m_avatars, &PictureQueue::NextWanted, this, &RestAPI::SendQueryForNextAvatar);
    connect(&m_snapshots, &PictureQueue::PictureWanted, this,
        [this](const QUrl &url) { GetPicture(GetUserSnapshotState, m_snapshots, url); });
    connect(&m_snapshots, &PictureQueue::NextWanted, this, &RestAPI::SendQueryForNextSnapshot);
    connect(&m_tools, &PictureQueue::PictureWanted, this, [this](const QUrl &url) {
        Get(TeamWorkToolsDownloadImage, QString::fromLatin1(url.toString().toLatin1()), QString());
    });
    connect(&m_tools, &PictureQueue::NextWanted, this, &RestAPI::SendQueryForNextTool);
    connect(&m_decoder, &PictureDecoder::Decoded, this, &RestAPI::OnPictureDecoded);
    connect(&m_fetcher, &PictureFetcher::Answered, this, &RestAPI::OnFetched);
    connect(&m_fetcher, &PictureFetcher::Failed, this, &RestAPI::OnFetchFailed);
    connect(&m_fetcher, &PictureFetcher::Declined, this, &RestAPI::OnFetchDeclined);
    connect(&m_fetcher, &PictureFetcher::SslErrors, this, &RestAPI::LogSslErrors);
}

RestAPI::~RestAPI()
{
    // Replies still open end here, while the shared manager is certainly alive.
    qDeleteAll(findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly));
}

void RestAPI::FillEndpoints()
{
    QString base = SettingsProvider::Instance()->GetServiceSettings().apiUrl.trimmed();
    while (base.endsWith('/'))
        base.chop(1);
    const struct
    {
        EndpointRow row;
        const char *path;
        const char *params;
    } table[] = {
        { RowLogin, "/kwd/:var", "login=%1&password=%2" },
        { RowTeams, "/kwd/rooms/:var", "Hash_Key=%1" },
        { RowMembers, "/kwd/room_members/:var", "Hash_Key=%1&Room_ID=%2" },
        { RowDiaries, "/kwd/diaries/:var", "" },
        { RowScreensnaps, "/kwd/screensnaps/:var", "" },
        { RowUpdates, "/kwd/updates/:var", "Update_OS=%1" },
        { RowAboutUs, "/kwd/about/us/:var", "" },
        { RowAbout, "/kwd/about/:var", "" },
        { RowOnline, "/kwd/online/:var", "Hash_Key=%1&User_ChatStatus=%2" },
        { RowWork, "/kwd/work/:var",
            "Hash_Key=%1&User_TeamRoomID=%2&User_Time=%3&User_MacAddress=%4&Action_Type=%5" },
    };
    for (const auto &entry : table) {
        m_endpoints[entry.row].url = QUrl(base + QLatin1String(entry.path));
        m_endpoints[entry.row].params = QLatin1String(entry.params);
    }
    const QString host = m_endpoints[RowLogin].url.host();
    m_localService = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// ---- helpers ---------------------------------------------------------------------------------

void RestAPI::AddFormPart(QByteArray &body, const QByteArray &boundary,
    const QByteArray &disposition, const QString &name, const QByteArray &data, bool isLast,
    bool isFile)
{
    body += FormPartHead(boundary, disposition, name, isFile);
    body += data;
    body += FormPartEnd(boundary, isLast);
}

QByteArray RestAPI::FormPartHead(
    const QByteArray &boundary, const QByteArray &disposition, const QString &name, bool isFile)
{
    QByteArray head = "--" + boundary + "\r\n";
    head += "Content-Disposition: " + disposition + "; name=\"" + name.toLatin1();
    if (isFile)
        head += QByteArray("\"; filename=\"") + ApiFields::UploadFileName + "\"\r\n\r\n";
    else
        head += "\"\r\n\r\n";
    return head;
}

QByteArray RestAPI::FormPartEnd(const QByteArray &boundary, bool isLast)
{
    QByteArray end = "\r\n";
    if (isLast)
        end += "--" + boundary + "--\r\n";
    return end;
}

QString RestAPI::PermissionName(int permission)
{
    switch (permission) {
    case 0:
        return QLatin1String(ApiFields::PermissionPublic);
    case 1:
        return QLatin1String(ApiFields::PermissionTeam);
    case 2:
        return QLatin1String(ApiFields::PermissionPassword);
    default:
        return QString();
    }
}

QString RestAPI::ChatStatusText(RosterManager::STATUS status)
{
    return StatusTraits::Of(status).chatText;
}

QString RestAPI::EncodeValue(const QString &value)
{
    return QString::fromLatin1(value.toLatin1().toPercentEncoding());
}

QString RestAPI::FillTemplate(const QString &templ, const QStringList &values)
{
    QString out;
    out.reserve(templ.size() + 64);
    for (int i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        if (c == '%' && i + 1 < templ.size() && templ.at(i + 1).isDigit()) {
            const int n = templ.at(i + 1).digitValue();
            if (n >= 1 && n <= values.size()) {
                out += EncodeValue(values.at(n - 1));
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString RestAPI::PasswordDigest(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex());
}

QString RestAPI::MacAddress()
{
    // The loopback interface reports an all-zero address, which names no machine.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags() & QNetworkInterface::IsLoopBack)
            continue;
        const QString address = iface.hardwareAddress();
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00"))
            return address;
    }
    return QString();
}

QString RestAPI::TimeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString RestAPI::BodyText(const QByteArray &body)
{
    const int zero = body.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? body : body.left(zero));
}

QList<QPair<QByteArray, QByteArray>> RestAPI::MultipartHeaders(
    const QUrl &url, const QByteArray &boundary, int bodySize)
{
    QByteArray host = url.host().toLatin1();
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return {
        { "Content-Type", "multipart/form-data; boundary=" + boundary },
        { "Content-Length", QByteArray::number(bodySize) },
        { "Host", host },
        { "Accept", AcceptValue },
        { "Connection", "keep-alive" },
        { "Cookie", CookieValue },
    };
}

int &RestAPI::RequestStallMs()
{
    static int stall = Intervals::RequestStall;
    return stall;
}

void RestAPI::SetRequestStall(int ms)
{
    RequestStallMs() = ms;
}

void RestAPI::SetOnlineTest(OnlineTest test)
{
    OnlineTestOverride() = std::move(test);
}

bool RestAPI::IsOnline() const
{
    if (OnlineTestOverride())
        return OnlineTestOverride()();
    // A service on this machine is reachable without any network interface being up.
    if (m_localService)
        return true;
    return NetworkWatcher::Shared()->IsOnline();
}

bool RestAPI::Logging() const
{
    static const QMetaMethod logSignal = QMetaMethod::fromSignal(&RestAPI::NetworkManagerLogSignal);
    return isSignalConnected(logSignal);
}

void RestAPI::Log(const char *text)
{
    if (!Logging())
        return;
    auto line = m_fixedLines.constFind(text);
    if (line == m_fixedLines.constEnd())
        line = m_fixedLines.insert(text, QString::fromLatin1(text));
    emit NetworkManagerLogSignal(line.value());
}

bool RestAPI::KnownPlainLine(const QPair<quint64, quint64> &digest)
{
    // New secrets: what was plain may not be.
    if (!m_plainHashKey.isSharedWith(m_hashKey)
        || !m_plainPasswordHash.isSharedWith(m_passwordHash)) {
        m_plainLines.clear();
        m_plainHashKey = m_hashKey;
        m_plainPasswordHash = m_passwordHash;
    }
    return m_plainLines.contains(digest);
}

void RestAPI::KeepPlainLine(const QPair<quint64, quint64> &digest)
{
    // Full: lines that came once (times, counts) are dropped with the others, which come again.
    if (m_plainLines.size() >= MostPlainLines)
        m_plainLines.clear();
    m_plainLines.insert(digest);
}

QString RestAPI::AnswerExcerpt(const QString &text)
{
    if (text.size() <= ApiLogWriter::ExcerptSize)
        return text;
    const int size = qMin(text.size(), ApiLogWriter::ExcerptMaskedSize);
    QPair<quint64, quint64> digest = AnswerDigestPair(
        reinterpret_cast<const char *>(text.constData()), size * qsizetype(sizeof(QChar)));
    // Kept apart from the whole lines: a plain head says nothing of the secrets in it.
    digest.first ^= Q_UINT64_C(0x6578636572707421);
    if (KnownPlainLine(digest))
        return ApiLogWriter::ExcerptOfMasked(text, text);
    const QString head = text.left(size);
    const QString masked = ApiLogWriter::Mask(head);
    if (masked == head)
        KeepPlainLine(digest);
    return ApiLogWriter::ExcerptOfMasked(text, masked);
}

void RestAPI::Log(const QString &text)
{
    if (!Logging())
        return;
    const QPair<quint64, quint64> digest = AnswerDigestPair(
        reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
    if (KnownPlainLine(digest)) {
        emit NetworkManagerLogSignal(text);
        return;
    }
    QString line = ApiLogWriter::Mask(text);
    // contains() first: replace() sets up a matcher even when there is nothing to find.
    for (const QString *secret : { &m_hashKey, &m_passwordHash }) {
        if (!secret->isEmpty() && line.contains(*secret))
            line.replace(*secret, QLatin1String("***"));
    }
    if (line == text)
        KeepPlainLine(digest);
    emit NetworkManagerLogSignal(line);
}

bool RestAPI::IsFileState(ApiState state)
{
    switch (state) {
    case UsersAvatarsState:
    case GetUserSnapshotState:
    case UserAvatarState:
    case TeamWorkToolsDownloadImage:
    case UpdateFileRecieved:
    case NoState:
        return true;
    default:
        return false;
    }
}

// ---- request primitives ----------------------------------------------------------------------

QNetworkRequest RestAPI::MakeRequest(ApiState state, const QUrl &url) const
{
    QNetworkRequest request(url);
    if (state != NoState)
        request.setAttribute(StateAttribute, int(state));
    // A reply that hangs ends as a failure, so no chain or upload pass waits for ever.
    request.setTransferTimeout(RequestStallMs());
    return request;
}

bool RestAPI::CheckOnline()
{
    if (IsOnline())
        return true;
    emit ApiDataError(NetworkErrorState, 0);
    return false;
}

void RestAPI::PostForm(ApiState state, const QUrl &url, const QString &query)
{
    if (!CheckOnline())
        return;
    QByteArray body = query.toLatin1();
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    QNetworkRequest request = MakeRequest(state, url);
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    LimitAnswer(Send(request, &body));
    Log(QString("Post query: %1?%2").arg(url.toString(), query));
}

void RestAPI::Get(ApiState state, const QString &url, const QString &params, const Headers &headers)
{
    if (!CheckOnline())
        return;
    const QString full = params.isEmpty() ? url : url + '?' + params;
    const QUrl target(full, QUrl::TolerantMode);
    // The roster's requests share the kept connection of the pictures that follow them, unless
    // they would wait there behind pictures still on their way.
    if ((state == GetTeamsState || state == GetUsersState) && headers.isEmpty()
        && PictureFetcher::Handles(target) && !m_fetcher.Busy(target)) {
        FetchAnswer(state, target);
    } else {
        QNetworkRequest request = MakeRequest(state, target);
        for (const auto &header : headers)
            request.setRawHeader(header.first, header.second);
        LimitAnswer(Send(request));
    }
    Log(QString("Get query url: %1").arg(url));
    Log(QString("Param:%1").arg(params));
}

void RestAPI::PostMultipart(ApiState state, const QUrl &url, const QByteArray &boundary,
    const QByteArrayList &pieces, int ticket)
{
    if (!CheckOnline())
        return;
    // The file part is sent from its own bytes, not copied into one body.
    auto *body = new MultipartBody(pieces);
    body->open(QIODevice::ReadOnly);
    QNetworkRequest request = MakeRequest(state, url);
    request.setAttribute(TicketAttribute, ticket);
    for (const auto &header : MultipartHeaders(url, boundary, int(body->size()))) {
        if (header.first == "Content-Type")
            request.setHeader(QNetworkRequest::ContentTypeHeader, header.second);
        else
            request.setRawHeader(header.first, header.second);
    }
    QNetworkReply *reply = Send(request, nullptr, body);
    body->setParent(reply);
    LimitAnswer(reply);
    Log(QString("Post query: %1?%2")
            .arg(url.toString(), QString::fromLatin1(body->UpToFirstZero())));
}

QNetworkReply *RestAPI::Send(QNetworkRequest request, const QByteArray *body, QIODevice *device)
{
    // The manager and its cookie jar are shared; cookies are kept per client, as they were.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    int generation = 0;
    request.setSslConfiguration(TlsConfiguration(&generation));
    // Open connections keep the trust they were made with: new authorities need new ones.
    if (m_manager->property(TlsGenerationProperty).toInt() != generation) {
        m_manager->clearConnectionCache();
        m_manager->setProperty(TlsGenerationProperty, generation);
    }
    const QList<QNetworkCookie> cookies = m_cookies->cookiesForUrl(request.url());
    if (!cookies.isEmpty())
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    QNetworkReply *reply = body ? m_manager->post(request, *body)
        : device                ? m_manager->post(request, device)
                                : m_manager->get(request);
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnRequestFinished(reply); });
    connect(reply, &QNetworkReply::sslErrors, this,
        [this, reply](const QList<QSslError> &errors) { OnSslErrors(reply, errors); });
    return reply;
}

void RestAPI::LimitAnswer(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::downloadProgress, this,
        [this, reply](qint64 received, qint64 total) {
            if (std::max(received, total) <= MaxAnswerBytes
                || reply->property(TooLargeProperty).toBool())
                return;
            reply->setProperty(TooLargeProperty, true);
            const QString line = QString("Answer from %1 refused: longer than %2 bytes")
                                     .arg(reply->url().toString(QUrl::RemoveQuery))
                                     .arg(MaxAnswerBytes);
            qCWarning(lcApi).noquote() << line;
            Log(line);
            reply->abort();
        });
}

// ---- requests --------------------------------------------------------------------------------

void RestAPI::ResetUser()
{
    m_membersRead.clear();
    m_memberId = 0;
    m_hashKey.clear();
    m_profilePictureUrl = QUrl();
    m_activityPictureUrl = QUrl();
    m_chatStatus.clear();
    m_fullName.clear();
    m_lastWork.clear();
    m_userName.clear();
}

void RestAPI::Login()
{
    ResetUser();
    m_loggedIn = false;
    m_certificateProblem.clear();
    const Endpoint &e = m_endpoints[RowLogin];
    PostForm(LoginState, e.url, FillTemplate(e.params, { m_login, m_passwordHash }));
}

void RestAPI::GetTeams()
{
    if (!m_loggedIn) {
        emit ApiDataError(LoginState, 0);
        return;
    }
    m_roster.Clear();
    m_avatars.Clear();
    m_snapshots.Clear();
    DropPrefetches(m_awaited);
    const Endpoint &e = m_endpoints[RowTeams];
    Get(GetTeamsState, e.url.toString(), FillTemplate(e.params, { m_hashKey }));
}

void RestAPI::GetUsers(int teamId)
{
    m_currentTeamId = teamId;
    const Endpoint &e = m_endpoints[RowMembers];
    Get(GetUsersState, e.url.toString(),
        FillTemplate(e.params, { m_hashKey, QString::number(teamId) }));
}

void RestAPI::UploadScreenshot(QString title, QString activeWindow, int keyStrokes, int mouseClicks,
    QString machineDetails, QByteArray pngImage, int teamRoomId, QTime timer, int ticket)
{
    if (!m_loggedIn) {
        emit ApiDataError(ScreenshotUpload, ticket);
        return;
    }
    using namespace ApiFields;
    const QByteArray boundary(Boundary);
    const QByteArray form(FormDisposition);
    QByteArray body;
    AddFormPart(body, boundary, form, HashKey, m_hashKey.toLatin1(), false, false);
    AddFormPart(body, boundary, form, DiaryActiveWindow, activeWindow.toLatin1(), false, false);
    AddFormPart(
        body, boundary, form, DiaryKeyStrokes, QByteArray::number(keyStrokes), false, false);
    AddFormPart(body, boundary, form, DiaryMachineDetails, machineDetails.toLatin1(), false, false);
    AddFormPart(
        body, boundary, form, DiaryMouseClicks, QByteArray::number(mouseClicks), false, false);
    AddFormPart(body, boundary, form, DiaryTitle, title.toLatin1(), false, false);
    AddFormPart(
        body, boundary, form, DiaryTeamRoomId, QByteArray::number(teamRoomId), false, false);
    AddFormPart(body, boundary, form, DiaryTimer, TimeText(timer).toLatin1(), false, false);
    body += FormPartHead(boundary, ImageDisposition, DiaryImage, true);
    PostMultipart(ScreenshotUpload, m_endpoints[RowDiaries].url, boundary,
        { body, pngImage, FormPartEnd(boundary, true) }, ticket);
}

void RestAPI::UploadScreensnap(QString title, QString activeWindow, int keyStrokes, int mouseClicks,
    QString machineDetails, QByteArray image, int teamRoomId, QString description, int permission,
    QString password)
{
    if (!m_loggedIn) {
        emit ApiDataError(ScreensnapUpload, 0);
        return;
    }
    using namespace ApiFields;
    const QByteArray boundary(Boundary);
    const QByteArray form(FormDisposition);
    QByteArray body;
    AddFormPart(body, boundary, form, HashKey, m_hashKey.toLatin1(), false, false);
    AddFormPart(body, boundary, form, SnapActiveWindow, activeWindow.toLatin1(), false, false);
    AddFormPart(body, boundary, form, SnapKeyStrokes, QByteArray::number(keyStrokes), false, false);
    AddFormPart(body, boundary, form, SnapMachineDetails, machineDetails.toLatin1(), false, false);
    AddFormPart(
        body, boundary, form, SnapMouseClicks, QByteArray::number(mouseClicks), false, false);
    AddFormPart(body, boundary, form, SnapTeamRoomId, QByteArray::number(teamRoomId), false, false);
    AddFormPart(body, boundary, form, SnapTitle, title.toLatin1(), false, false);
    AddFormPart(body, boundary, form, SnapDesc, description.toLatin1(), false, false);
    AddFormPart(
        body, boundary, form, SnapPermission, PermissionName(permission).toLatin1(), false, false);
    AddFormPart(body, boundary, form, SnapPassword, password.toLatin1(), false, false);
    body += FormPartHead(boundary, ImageDisposition, SnapImage, true);
    PostMultipart(ScreensnapUpload, m_endpoints[RowScreensnaps].url, boundary,
        { body, image, FormPartEnd(boundary, true) });
}

void RestAPI::GetUpdate()
{
    Log("Send update query");
    const Endpoint &e = m_endpoints[RowUpdates];
    Get(GetUpdateState, e.url.toString(),
        FillTemplate(e.params, { QLatin1String(ApiFields::UpdatePlatform) }));
}

void RestAPI::GetUserAvatar()
{
    if (!m_loggedIn) {
        emit ApiDataError(UserAvatarState, 0);
        return;
    }
    Get(UserAvatarState, m_profilePictureUrl.toString(), QString());
}

void RestAPI::GetAbout()
{
    Get(AboutState, m_endpoints[RowAboutUs].url.toString(), QString());
}

void RestAPI::GetTeamWorkTools()
{
    m_tools.Clear();
    Get(TeamWorkToolsState, m_endpoints[RowAbout].url.toString(), QString());
}

void RestAPI::ChangeChatStatus(RosterManager::STATUS status)
{
    const QString text = ChatStatusText(status);
    if (text.isEmpty())
        return;
    const Endpoint &e = m_endpoints[RowOnline];
    PostForm(UserStatusState, e.url, FillTemplate(e.params, { m_hashKey, text }));
}

void RestAPI::StartWork(QTime time, int teamRoomId)
{
    SendWorkState(time, teamRoomId, QStringLiteral("start"));
}

void RestAPI::StopWork(QTime time, int teamRoomId)
{
    SendWorkState(time, teamRoomId, QStringLiteral("stop"));
}

void RestAPI::SendWorkState(QTime time, int teamRoomId, const QString &action)
{
    const Endpoint &e = m_endpoints[RowWork];
    const QString query = FillTemplate(
        e.params, { m_hashKey, QString::number(teamRoomId), TimeText(time), MacAddress(), action });
    Get(WorkState, e.url.toString(), query);
}

void RestAPI::StartUpdateDownload()
{
    const QString url = m_update.url.toString();
    QNetworkRequest request = MakeRequest(NoState, QUrl(url));
    m_updateReply = Send(request);
    Log(QString("Update url: %1").arg(url));
    connect(m_updateReply.data(), &QNetworkReply::downloadProgress, this,
        &RestAPI::UpdateDownloadProgress);
}

void RestAPI::CancelUpdateDownload()
{
    if (!m_updateReply)
        return;
    m_updateReply->abort();
    m_updateReply->deleteLater();
}

void RestAPI::UpdateDownloadProgress(qint64 recv, qint64 total)
{
    emit DownloadProgress(int(recv), int(total));
}

void RestAPI::UpdateDownloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    emit ApiDataOk(UpdateFileRecieved, reply->readAll());
    reply->deleteLater();
}

void RestAPI::UpdateReadyRead() { }

// ---- user record -----------------------------------------------------------------------------

void RestAPI::SetLoginData(QString login, QString password)
{
    m_login = login;
    m_password = password;
    m_passwordHash = PasswordDigest(password);
}

void RestAPI::SetSecurityUserInfo(RestAPI::SecurityUserInfo info)
{
    if (info.hashKey.isEmpty() || info.memberId < 1) {
        m_loggedIn = false;
        return;
    }
    m_loggedIn = true;
    m_memberId = info.memberId;
    m_hashKey = info.hashKey;
    m_profilePictureUrl = info.profilePictureUrl;
    m_activityPictureUrl = info.activityPictureUrl;
    m_chatStatus = info.chatStatus;
    m_login = info.login;
    m_password = info.password;
    m_passwordHash = info.passwordHash;
    m_fullName = info.fullName;
    m_lastWork = info.lastWork;
    m_userName = info.userName;
}

RestAPI::SecurityUserInfo RestAPI::GetSecurityUserInfo() const
{
    SecurityUserInfo info;
    info.memberId = m_memberId;
    info.hashKey = m_hashKey;
    info.profilePictureUrl = m_profilePictureUrl;
    info.activityPictureUrl = m_activityPictureUrl;
    info.chatStatus = m_chatStatus;
    info.login = m_login;
    info.password = m_password;
    info.passwordHash = m_passwordHash;
    info.fullName = m_fullName;
    info.lastWork = m_lastWork;
    info.userName = m_userName;
    return info;
}

// ---- answers ---------------------------------------------------------------------------------

void RestAPI::OnSslErrors(QNetworkReply *reply, QList<QSslError> errorList)
{
    LogSslErrors(reply->url(), errorList);
}

void RestAPI::LogSslErrors(const QUrl &url, const QList<QSslError> &errors)
{
    // Never ignored: the request fails and is reported with its own state.
    for (const QSslError &error : errors) {
        const QString line = QString("SSL error on %1: %2")
                                 .arg(url.toString(QUrl::RemoveQuery), error.errorString());
        qCWarning(lcApi).noquote() << line;
        Log(line);
    }
    if (!errors.isEmpty())
        m_certificateProblem = CertificateProblem(errors.first().error(), url.host());
}

QString RestAPI::CertificateProblem(QSslError::SslError error, const QString &host)
{
    switch (error) {
    case QSslError::CertificateExpired:
        return tr("The certificate of %1 has expired").arg(host);
    case QSslError::CertificateNotYetValid:
        return tr("The certificate of %1 is not valid yet").arg(host);
    case QSslError::CertificateRevoked:
        return tr("The certificate of %1 has been revoked").arg(host);
    case QSslError::HostNameMismatch:
        return tr("The certificate presented is not for %1").arg(host);
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return tr("The certificate of %1 is not trusted").arg(host);
    default:
        return tr("The certificate of %1 is not valid").arg(host);
    }
}

void RestAPI::OnRequestFinished(QNetworkReply *reply)
{
    const QVariant setCookies = reply->header(QNetworkRequest::SetCookieHeader);
    if (setCookies.isValid())
        m_cookies->setCookiesFromUrl(setCookies.value<QList<QNetworkCookie>>(), reply->url());
    Answer answer;
    answer.url = reply->url();
    answer.state = reply->request().attribute(StateAttribute).toInt();
    answer.ticket = reply->request().attribute(TicketAttribute).toInt();
    answer.error = reply->error();
    answer.errorString = reply->errorString();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.etag = reply->rawHeader("ETag");
    answer.lastModified = reply->rawHeader("Last-Modified");
    answer.tooLarge = reply->property(TooLargeProperty).toBool();
    answer.update = reply == m_updateReply;
    // A refused answer is not read at all.
    if (!answer.tooLarge)
        answer.body = reply->readAll();
    if (HandleAnswer(answer))
        reply->abort();
    reply->deleteLater();
}

bool RestAPI::HandleAnswer(const Answer &answer)
{
    int state = answer.state;
    if (!IsFileState(ApiState(state))) {
        if (answer.status > 0)
            emit ServiceReached(true);
        else if (IsConnectFailure(answer.error))
            emit ServiceReached(false);
    }
    const bool logging = Logging();
    const QString url = logging ? answer.url.toString() : QString();
    if (state == NoState) {
        if (logging)
            Log("State: NoState, Url:" + url + " try to get state avatars");
        if (PathSuffix(answer.url) == QLatin1String("png")) {
            Log("This is avatar, try to download");
            state = UsersAvatarsState;
        }
    }
    if (logging) {
        Log(QLatin1String("Current API state: ") + QString::number(state)
            + QLatin1String("Error code: ") + QString::number(answer.error));
        Log(QLatin1String("API url: ") + url);
    }

    Log("Data recieved try to read to byte array");
    const QByteArray &body = answer.body;
    Log("Readed to byte array");
    Log("Try to read to string");
    const QString text = BodyText(body);
    Log("Readed to string");
    if (logging)
        Log("API answer dump:\n" + AnswerExcerpt(text));

    // A refused answer that had already arrived whole is still a failure.
    if (answer.error != QNetworkReply::NoError || answer.tooLarge) {
        HandleErrorReply(ApiState(state), answer, text);
        return true;
    }

    const QString suffix = PathSuffix(answer.url);
    if (suffix.contains(QLatin1String("msi")) || suffix.contains(QLatin1String("deb"))
        || suffix.contains(QLatin1String("dmg"))) {
        Log("Update file is recieved.Set it is current reply state");
        state = UpdateFileRecieved;
    }
    Log("All ok.Try to parse server answer with xml");
    // Pictures and files are not XML: their answers are never read as such.
    XmlAnswerReader reader;
    if (!IsFileState(ApiState(state)))
        reader.SetText(text);

    switch (state) {
    case NoState:
        qCDebug(lcApi, "Warning: unknown data was recieved: Rest url: %s",
            qPrintable(answer.url.toString()));
        break;
    case LoginState:
        HandleLogin(reader);
        break;
    case GetTeamsState:
        HandleTeams(reader, text);
        break;
    case GetUsersState:
        HandleMembers(reader);
        break;
    case ScreenshotUpload:
        Log("CurrentState: ScreenshotUpload");
        if (reader.value("Success").toInt() >= 1) {
            Log("Screenshot upload is ok");
            emit ApiDataOk(ScreenshotUpload, answer.ticket);
            Log("ApiDataOk signal was emitted");
        } else {
            Log("Screenshot upload is failed");
            emit ApiDataError(ScreenshotUpload, answer.ticket);
            Log("ApiDataerror signal was emitted");
        }
        break;
    case ScreensnapUpload:
        Log("CurrentState: ScreensnapUpload");
        if (reader.value("Success").toInt() >= 1) {
            Log("ScreensnapUplaoded - ok");
            emit ApiDataOk(ScreensnapUpload, reader.value("URL").toString());
        } else {
            Log("ScreensnapUplaoded - failed");
            emit ApiDataError(ScreensnapUpload, 0);
        }
        break;
    case GetUpdateState:
        Log("CurrentState: GetUpdate. Fill struct");
        m_update.version = reader.value("Version").toString();
        Log("Fill  version is ok");
        m_update.url = QUrl(reader.value("Download_URL").toString());
        Log("Fill updateUrl to " + m_update.url.toString());
        emit ApiDataOk(GetUpdateState, 0);
        Log("ApiDataOk emitted");
        break;
    case UserAvatarState:
        Log("CurrentState: UserAvatarState");
        if (body.isEmpty()) {
            Log("Error on recieve");
            emit ApiDataError(UserAvatarState, 0);
            Log("ApiDataError emitted");
        } else {
            Log("Avatar recieved");
            emit ApiDataOk(UserAvatarState, body);
            Log("ApiDataOk - emitted");
        }
        break;
    case AboutState:
        Log("CurrentState: AboutState.Try to get info from server answer");
        m_about.title = reader.value("About_Title").toString();
        m_about.description = reader.value("About_Desc").toString();
        Log("Get info is ok");
        emit ApiDataOk(AboutState, 0);
        Log("ApiDataOk signal is emitted");
        break;
    case UserStatusState:
        Log("User status was changed");
        break;
    case UpdateFileRecieved:
        Log("Update file was recieved");
        emit ApiDataOk(UpdateFileRecieved, body);
        break;
    case WorkState:
        Log("CurrentState: WorkState");
        if (reader.value("Success").toInt() != 0) {
            Log("Work state set is ok");
            emit ApiDataOk(WorkState, 0);
        } else {
            Log("Work state set is error");
            emit ApiDataError(WorkState, 0);
        }
        break;
    case UsersAvatarsState:
        HandleAvatar(answer);
        break;
    case GetUserSnapshotState:
        HandleSnapshot(answer);
        break;
    case TeamWorkToolsState:
        HandleToolsList(reader);
        break;
    case TeamWorkToolsDownloadImage:
        HandleToolImage(body);
        break;
    default:
        break;
    }

    Log("Try to delete reply");
    Log("Reply deleted");
    return false;
}

void RestAPI::HandleErrorReply(ApiState state, const Answer &answer, const QString &text)
{
    // HTTP 403 and 405 are the service's refusals, whatever error number the HTTP layer uses.
    const int status = answer.status;
    if (status == 403 || status == 405) {
        Log("Some errors in API. try to parse");
        if (state == LoginState || state == GetTeamsState) {
            const XmlAnswerReader reader(text);
            emit ApiDataError(state, reader.value("message").toString());
        } else if (state == GetUsersState) {
            Log("Current API state: GetUsersState");
            Log("Set is group loaded,may be blank group");
            MarkTeamLoaded(m_currentTeamId);
            Log("Set is group loaded - ok. Send query for next item");
            SendQueryForNextTeam(m_currentTeamId);
            Log("Send query for next item - ok");
        } else if (state == ScreenshotUpload || state == ScreensnapUpload) {
            // A refused upload is a failed one: its owner keeps the capture or reports it.
            emit ApiDataError(state, answer.ticket);
        } else if (answer.update) {
            // A refused update download fails too, instead of leaving its dialog waiting.
            emit ApiDataError(state, 0);
        }
    } else {
        if (answer.error == QNetworkReply::SslHandshakeFailedError)
            qCWarning(lcApi).noquote() << "TLS handshake failed:" << answer.errorString;
        // No answer at all: the pictures look the host up again on their next load.
        if (answer.status == 0 && !answer.url.host().isEmpty()) {
            for (PictureQueue *queue : { &m_avatars, &m_snapshots, &m_tools })
                queue->LookUpAgain(answer.url.host());
        }
        emit ApiDataError(state, answer.ticket);
    }
    Log("Try to abort reply");
    Log("abort reply - ok. Try to delete reply");
    Log("Reply delete  - ok.Exit");
}

void RestAPI::HandleLogin(const XmlAnswerReader &reader)
{
    Log("CurrentState: LoginState try to parse memberID");
    const int memberId = reader.value("Member_ID").toInt();
    Log("CurrentState: LoginState try to parse hashKey");
    const QString hashKey = reader.value("Hash_Key").toString();
    // An answer without a member or a key is no sign-in, whatever its HTTP status says.
    if (memberId < 1 || hashKey.isEmpty() || hashKey == QLatin1String("-1")) {
        Log("CurrentState: LoginState answer without member id or hash key");
        emit ApiDataError(LoginState, reader.value("message").toString());
        return;
    }
    m_memberId = memberId;
    m_hashKey = hashKey;
    Log("CurrentState: LoginState try to parse User_ProfilePicture");
    m_profilePictureUrl = QUrl(reader.value("User_ProfilePicture").toString());
    Log("CurrentState: LoginState try to parse Contactor_ActivityPicture");
    m_activityPictureUrl = QUrl(reader.value("Contractor_ActivityPicture").toString());
    Log("CurrentState: LoginState try to parse User_ChatStatus");
    m_chatStatus = reader.value("User_ChatStatus").toString();
    Log("CurrentState: LoginState Fill struct with user info");
    m_fullName
        = reader.value("Member_NameF").toString() + ' ' + reader.value("Member_NameL").toString();
    m_lastWork = reader.value("Contractor_LastWork").toString();
    m_userName = reader.value("Member_Username").toString();
    Log("CurrentState: LoginState Fill struct with user info - ok");
    m_loggedIn = true;
    Log("CurrentState: LoginState Set logged state to true");
    emit ApiDataOk(LoginState, 0);
    Log("CurrentState: LoginState eimit signal");
}

QString RestAPI::ErrorsMessage(const XmlAnswerReader &reader)
{
    if (reader.count("errors") == 0)
        return QString();
    return reader.item("error", "message", 0).toString();
}

void RestAPI::HandleTeams(const XmlAnswerReader &reader, const QString &text)
{
    Log("CurrentState: GetTeamsState, Check for server answer errors");
    const QString message = ErrorsMessage(reader);
    if (!message.isEmpty()) {
        if (Logging())
            Log("CurrentState: GetTeamsState, error to XML parse. maybe no team members. "
                "replyBuffer: "
                + AnswerExcerpt(text));
        emit ApiDataError(GetTeamsState, message);
        Log("CurrentState: GetTeamsState ErrorSignal emited");
        return;
    }
    Log("CurrentState: GetTeamsState, no error in xml, try to get team members");
    const QString item = QLatin1String(ApiFields::ListItem);
    const int n = reader.count(item);
    for (int i = 0; i < n; ++i) {
        RosterManager::ROSTER_GROUP group;
        group.roomId = reader.item(item, QLatin1String("Room_ID"), i).toInt();
        group.expanded = true;
        group.description = reader.item(item, QLatin1String("Room_Description"), i).toString();
        group.name = reader.item(item, QLatin1String("Room_Name"), i).toString();
        group.membersLoaded = false;
        m_roster.AppendGroup(group);
    }
    Log("CurrentState: GetTeamsState, parsed");
    emit ApiDataOk(GetTeamsState, 0);
    Log("CurrentState: GetTeamsState eimit signal. Send query for team members");
    const QList<RosterManager::ROSTER_GROUP> groups = m_roster.GetGroups();
    if (!groups.isEmpty())
        GetUsers(groups.last().roomId);
    Log("CurrentState: GetTeamsState query sended");
}

void RestAPI::HandleMembers(const XmlAnswerReader &reader)
{
    Log(QString("CurrentState: GetUsersState for team: %1").arg(m_currentTeamId));
    const QString &text = reader.Text();
    const QByteArray digest = AnswerDigest(
        reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
    auto known = m_membersRead.constFind(m_currentTeamId);
    const bool same = known != m_membersRead.constEnd() && known->digest == digest;
    // An answer read before had no errors.
    const QString message = same ? QString() : ErrorsMessage(reader);
    if (!message.isEmpty()) {
        m_membersRead.remove(m_currentTeamId);
        Log("CurrentState: GetUsersState error.Emit error signal");
        emit ApiDataError(GetUsersState, message);
        Log("CurrentState: GetUsersState error.Signal emitted");
    } else {
        Log("CurrentState: GetUsersState no error. Try to read users from answer");
        if (!same)
            known = m_membersRead.insert(m_currentTeamId, ReadMembers(reader, digest));
        const MembersRead &read = known.value();
        for (int i = 0; i < read.members.size(); ++i) {
            m_avatars.Append(read.avatars.at(i));
            m_snapshots.Append(read.activity.at(i));
            m_roster.AddMember(m_currentTeamId, read.members.at(i));
        }
        Log("CurrentState: GetUsersState no error. Users were readed");
        emit ApiDataOk(GetUsersState, 0);
        Log("CurrentState: GetUsersState no error. Signal emitted");
    }
    const QString loaded = QString("CurrentState: GetUsersState Set is group loaded for group: %1")
                               .arg(m_currentTeamId);
    Log(loaded);
    MarkTeamLoaded(m_currentTeamId);
    Log(loaded + " - ok");
    Log("Send query for next team");
    SendQueryForNextTeam(m_currentTeamId);
    Log("Send query for next team - ok");
}

RestAPI::MembersRead RestAPI::ReadMembers(
    const XmlAnswerReader &reader, const QByteArray &digest) const
{
    MembersRead read;
    read.digest = digest;
    const QString item = QLatin1String(ApiFields::ListItem);
    const int n = reader.count(item);
    for (int i = 0; i < n; ++i) {
        auto v = [&](const char *field) {
            return reader.item(item, QLatin1String(field), i).toString();
        };
        RosterManager::ROSTER_ITEM member;
        member.memberId = reader.item(item, QLatin1String("Member_ID"), i).toInt();
        member.roomId = m_currentTeamId;
        member.fullName = v("Member_NameF") + ' ' + v("Member_NameL");
        member.userName = v("Member_Username");
        member.memo = v("Contractor_Memo");
        member.timeText = v("Contractor_Time");
        const QString chatStatus = v("Member_ChatStatus");
        const QString activityUrl = v("Contractor_ActivityPicture");
        member.isWorking = !activityUrl.isEmpty()
            && RosterManager::StatusFromText(chatStatus, true) != RosterManager::STATUS_OFFLINE;
        member.status = RosterManager::StatusFromText(chatStatus, member.isWorking);

        PictureQueue::Entry picture;
        picture.memberId = member.memberId;
        picture.teamId = m_currentTeamId;
        picture.url = QUrl(v("Member_ProfilePicture"));
        read.avatars.append(picture);
        picture.url = QUrl(activityUrl);
        read.activity.append(picture);
        read.members.append(member);
    }
    return read;
}

void RestAPI::MarkTeamLoaded(int teamId)
{
    const int index = m_roster.GroupIndex(teamId);
    if (index < 0)
        return;
    RosterManager::ROSTER_GROUP group = m_roster.GetGroup(teamId);
    group.membersLoaded = true;
    m_roster.ReplaceGroupAt(index, group);
}

void RestAPI::SendQueryForNextTeam(int teamId)
{
    const QList<RosterManager::ROSTER_GROUP> groups = m_roster.GetGroups();
    for (const RosterManager::ROSTER_GROUP &group : groups) {
        if (!group.membersLoaded && group.roomId != teamId) {
            GetUsers(group.roomId);
            return;
        }
    }
    emit ApiDataOk(UsersLoadedState, 0);
    if (m_needAvatars)
        SendQueryForNextAvatar();
    else
        SendQueryForNextSnapshot();
}

// ---- picture queues --------------------------------------------------------------------------

void RestAPI::SendQueryForNextAvatar()
{
    if (m_avatars.SendNext())
        return;
    emit ApiDataOk(AvatarsLoadedState, 0);
    if (m_needScreenshots)
        SendQueryForNextSnapshot();
}

void RestAPI::SendQueryForNextSnapshot()
{
    if (m_snapshots.SendNext())
        return;
    emit ApiDataOk(SnapshotsLoadedState, 0);
}

void RestAPI::StoreMemberPicture(
    int teamId, int memberId, const RosterPicture &picture, bool activity)
{
    RosterManager::ROSTER_ITEM member = m_roster.GetMember(teamId, memberId);
    if (member.memberId == -1)
        return;
    if (activity) {
        member.activityPicture = picture;
        // The moment is what counts; its zone would cost a look at the zone files.
        member.activityTime = QDateTime::currentDateTimeUtc();
    } else {
        member.avatar = picture;
    }
    m_roster.SetMember(teamId, memberId, member);
}

void RestAPI::SetPictureScale(qreal ratio)
{
    const qreal scale = ratio > 1.0 ? 2.0 : 1.0;
    if (scale == m_pictureScale)
        return;
    m_pictureScale = scale;
    // Pictures kept at the other scale are fetched and decoded anew.
    m_avatars.Forget();
    m_snapshots.Forget();
    m_ahead.clear();
}

void RestAPI::StopPictures()
{
    m_avatars.Clear();
    m_snapshots.Clear();
    m_avatars.Forget();
    m_snapshots.Forget();
    m_pendingAvatar = PendingPicture();
    m_pendingSnapshot = PendingPicture();
    m_ahead.clear();
    DropPrefetches();
}

RestAPI::Headers RestAPI::Conditions(const PictureQueue::Known &known)
{
    Headers headers;
    if (!known.etag.isEmpty())
        headers.append({ "If-None-Match", known.etag });
    if (!known.lastModified.isEmpty())
        headers.append({ "If-Modified-Since", known.lastModified });
    return headers;
}

void RestAPI::GetPicture(ApiState state, const PictureQueue &queue, const QUrl &url)
{
    if (!PictureFetcher::Handles(url)) {
        Get(state, url.toString(), QString(), Conditions(queue.KnownFor(url)));
        return;
    }
    if (!CheckOnline())
        return;
    FetchPicture(state, queue, url);
    if (Logging()) {
        Log(QLatin1String("Get query url: ") + url.toString());
        Log("Param:");
    }
    TakePrefetched();
}

void RestAPI::FetchPicture(ApiState state, const PictureQueue &queue, const QUrl &url)
{
    const int generation = queue.Generation();
    const Headers conditions = Conditions(queue.KnownFor(url));
    // This queue's earlier requests are for entries served or dropped since, or for another
    // load. One sent with validators that are no longer those known is sent again: its 304
    // would speak of another picture.
    int index = -1;
    for (int i = 0; i < m_prefetches.size(); ++i) {
        const Prefetch &p = m_prefetches.at(i);
        if (p.state != state)
            continue;
        if (p.generation == generation && p.url == url
            && (p.conditions.isEmpty() || p.conditions == conditions)) {
            index = i;
            break;
        }
        m_fetcher.Cancel(p.id);
        m_prefetches.removeAt(i--);
    }
    // The ones after it must be the next entries', in order. Entries leave a queue only at its
    // head, so within one load they stay in order once checked; they are checked again when
    // the batch is topped up.
    int ahead = 0;
    for (int i = index + 1; index >= 0 && i < m_prefetches.size(); ++i) {
        const Prefetch &p = m_prefetches.at(i);
        if (p.state != state)
            continue;
        if (p.generation != generation) {
            ahead = 0;
            break;
        }
        ++ahead;
    }
    QList<QUrl> upcoming;
    const bool topUp = index < 0 || ahead < PrefetchBatch / 2;
    if (topUp) {
        upcoming = queue.Upcoming(PrefetchBatch);
        ahead = 0;
    }
    if (index >= 0 && topUp) {
        for (int i = index + 1; i < m_prefetches.size(); ++i) {
            const Prefetch &p = m_prefetches.at(i);
            if (p.state != state)
                continue;
            if (p.generation == generation && ahead < upcoming.size()
                && upcoming.at(ahead) == p.url) {
                ++ahead;
                continue;
            }
            m_fetcher.Cancel(p.id);
            m_prefetches.removeAt(i--);
        }
    }
    QList<QUrl> wanted;
    if (index < 0)
        wanted.append(url);
    if (topUp && (index < 0 || ahead < PrefetchBatch / 2)) {
        for (int i = ahead; i < upcoming.size() && PictureFetcher::Handles(upcoming.at(i)); ++i)
            wanted.append(upcoming.at(i));
    }
    if (!wanted.isEmpty()) {
        PrepareFetcher();
        QList<PictureFetcher::Request> requests;
        for (const QUrl &next : qAsConst(wanted)) {
            Prefetch p;
            p.id = ++m_lastPrefetch;
            p.state = state;
            p.generation = generation;
            p.url = next;
            p.conditions = next == url ? conditions : Conditions(queue.KnownFor(next));
            PictureFetcher::Request request = FetchRequest(p.id, next, p.conditions);
            m_prefetches.append(p);
            requests.append(request);
        }
        if (index < 0)
            index = m_prefetches.size() - requests.size();
        m_fetcher.Fetch(requests);
    }
    m_awaited = m_prefetches.at(index).id;
}

void RestAPI::TakePrefetched()
{
    if (m_taking)
        return; // the loop below goes on with it
    m_taking = true;
    while (m_awaited != 0) {
        int index = 0;
        while (index < m_prefetches.size() && m_prefetches.at(index).id != m_awaited)
            ++index;
        if (index == m_prefetches.size()) {
            m_awaited = 0;
            break;
        }
        if (m_prefetches.at(index).stage == Prefetch::Waiting)
            break;
        const Prefetch p = m_prefetches.takeAt(index);
        m_awaited = 0;
        if (p.stage == Prefetch::Declined) {
            // Sent the ordinary way; its request lines were written when it was asked for.
            QNetworkRequest request = MakeRequest(p.state, p.url);
            for (const auto &header : p.conditions)
                request.setRawHeader(header.first, header.second);
            LimitAnswer(Send(request));
            continue;
        }
        if (!p.cookies.isEmpty())
            m_cookies->setCookiesFromUrl(p.cookies, p.url);
        HandleAnswer(p.answer);
    }
    m_taking = false;
}

void RestAPI::PrepareFetcher()
{
    int tlsGeneration = 0;
    const QSslConfiguration tls = TlsConfiguration(&tlsGeneration);
    m_fetcher.SetTls(tls, tlsGeneration);
    m_fetcher.SetStall(RequestStallMs());
    m_fetcher.SetMaxAnswer(MaxAnswerBytes);
}

PictureFetcher::Request RestAPI::FetchRequest(int id, const QUrl &url, const Headers &extra) const
{
    PictureFetcher::Request request;
    request.id = id;
    request.url = url;
    static const Headers fixed
        = { { "User-Agent", "Mozilla/5.0" }, { "Connection", "keep-alive" } };
    request.headers = fixed;
    request.headers += extra;
    const QList<QNetworkCookie> cookies = m_cookies->cookiesForUrl(url);
    if (!cookies.isEmpty()) {
        QByteArray value;
        for (const QNetworkCookie &cookie : cookies) {
            if (!value.isEmpty())
                value += "; ";
            value += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        }
        request.headers.append({ "Cookie", value });
    }
    return request;
}

RestAPI::Answer RestAPI::FetchedAnswer(const QUrl &url, int state,
    const PictureFetcher::Answer &fetched, QList<QNetworkCookie> &cookies)
{
    Answer answer;
    answer.url = url;
    answer.state = state;
    answer.status = fetched.status;
    answer.error = ErrorOfStatus(fetched.status);
    answer.etag = fetched.Header("ETag");
    answer.lastModified = fetched.Header("Last-Modified");
    answer.body = fetched.body;
    for (const auto &header : fetched.headers) {
        if (header.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            cookies += QNetworkCookie::parseCookies(header.second);
    }
    return answer;
}

void RestAPI::FetchAnswer(ApiState state, const QUrl &url)
{
    PrepareFetcher();
    const int id = ++m_lastPrefetch;
    m_answerFetches.append({ id, state, url });
    m_fetcher.Fetch({ FetchRequest(id, url, Headers()) });
}

bool RestAPI::TakeAnswerFetch(int id, AnswerFetch &fetch)
{
    for (int i = 0; i < m_answerFetches.size(); ++i) {
        if (m_answerFetches.at(i).id == id) {
            fetch = m_answerFetches.takeAt(i);
            return true;
        }
    }
    return false;
}

void RestAPI::OnFetched(int id, const PictureFetcher::Answer &fetched)
{
    AnswerFetch fetch;
    if (TakeAnswerFetch(id, fetch)) {
        QList<QNetworkCookie> cookies;
        const Answer answer = FetchedAnswer(fetch.url, fetch.state, fetched, cookies);
        if (!cookies.isEmpty())
            m_cookies->setCookiesFromUrl(cookies, fetch.url);
        HandleAnswer(answer);
        return;
    }
    for (Prefetch &p : m_prefetches) {
        if (p.id != id)
            continue;
        p.stage = Prefetch::Done;
        p.answer = FetchedAnswer(p.url, p.state, fetched, p.cookies);
        break;
    }
    if (id == m_awaited)
        TakePrefetched();
}

void RestAPI::OnFetchFailed(int id, int error, const QString &text)
{
    AnswerFetch fetch;
    if (TakeAnswerFetch(id, fetch)) {
        Answer answer;
        answer.url = fetch.url;
        answer.state = fetch.state;
        answer.error = error;
        answer.errorString = text;
        HandleAnswer(answer);
        return;
    }
    for (Prefetch &p : m_prefetches) {
        if (p.id != id)
            continue;
        p.stage = Prefetch::Done;
        p.answer.url = p.url;
        p.answer.state = p.state;
        p.answer.error = error;
        p.answer.errorString = text;
        break;
    }
    if (id == m_awaited)
        TakePrefetched();
}

void RestAPI::OnFetchDeclined(int id)
{
    AnswerFetch fetch;
    if (TakeAnswerFetch(id, fetch)) {
        // Sent the ordinary way; its request lines were written when it was asked for.
        LimitAnswer(Send(MakeRequest(fetch.state, fetch.url)));
        return;
    }
    for (Prefetch &p : m_prefetches) {
        if (p.id == id)
            p.stage = Prefetch::Declined;
    }
    if (id == m_awaited)
        TakePrefetched();
}

void RestAPI::DropPrefetches(int kept)
{
    for (int i = 0; i < m_prefetches.size(); ++i) {
        if (m_prefetches.at(i).id == kept)
            continue;
        m_fetcher.Cancel(m_prefetches.at(i).id);
        m_prefetches.removeAt(i--);
    }
    m_awaited = kept;
}

bool RestAPI::TakePicture(PictureQueue &queue, PendingPicture &pending, const Answer &answer,
    const QSize &drawn, RosterPicture &picture)
{
    const QUrl url = queue.Current().url;
    PictureQueue::Known known = queue.KnownFor(url);
    const int status = answer.status;
    const QByteArray &etag = answer.etag;
    const QByteArray &lastModified = answer.lastModified;
    const QByteArray &body = answer.body;
    if (status == 304) {
        // Unchanged: the picture shown stays. Validators sent again replace the old ones.
        if (!etag.isEmpty())
            known.etag = etag;
        if (!lastModified.isEmpty())
            known.lastModified = lastModified;
        queue.Remember(url, known);
        picture = known.picture;
        return true;
    }
    const QByteArray digest = AnswerDigest(body);
    known.etag = etag;
    known.lastModified = lastModified;
    if (!known.digest.isEmpty() && known.digest == digest) {
        queue.Remember(url, known);
        picture = known.picture;
        return true;
    }
    known.digest = digest;
    const int state = &queue == &m_avatars ? UsersAvatarsState : GetUserSnapshotState;
    for (int i = 0; i < m_ahead.size(); ++i) {
        const Ahead &ahead = m_ahead.at(i);
        if (ahead.done && ahead.state == state && ahead.generation == queue.Generation()
            && ahead.url == url && ahead.digest == digest) {
            known.picture = ahead.picture;
            m_ahead.removeAt(i);
            queue.Remember(url, known);
            picture = known.picture;
            return true;
        }
    }
    known.picture = RosterPicture();
    QList<PictureDecoder::Job> jobs;
    DecodeAhead(ApiState(state), queue, drawn, jobs);
    pending.ticket = ++m_lastTicket;
    pending.generation = queue.Generation();
    pending.url = url;
    pending.known = known;
    jobs.append({ pending.ticket, body, drawn, m_pictureScale });
    m_decoder.Start(jobs);
    return false;
}

void RestAPI::DecodeAhead(
    ApiState state, const PictureQueue &queue, const QSize &drawn, QList<PictureDecoder::Job> &jobs)
{
    constexpr int MostAhead = 16;
    const int generation = queue.Generation();
    const QUrl current = queue.Current().url;
    for (int i = 0; i < m_ahead.size(); ++i) {
        if (m_ahead.at(i).state == state && m_ahead.at(i).generation != generation)
            m_ahead.removeAt(i--);
    }
    for (const Prefetch &p : qAsConst(m_prefetches)) {
        if (jobs.size() == MostAhead || m_ahead.size() >= 2 * MostAhead)
            break;
        if (p.state != state || p.generation != generation || p.stage != Prefetch::Done
            || p.answer.status != 200 || p.answer.body.isEmpty() || p.url == current)
            continue;
        const QByteArray digest = AnswerDigest(p.answer.body);
        if (digest == queue.KnownFor(p.url).digest)
            continue; // unchanged: nothing to decode
        const bool known = std::any_of(m_ahead.cbegin(), m_ahead.cend(), [&](const Ahead &a) {
            return a.state == state && a.url == p.url && a.digest == digest;
        });
        if (known)
            continue;
        Ahead ahead;
        ahead.ticket = ++m_lastTicket;
        ahead.state = state;
        ahead.generation = generation;
        ahead.url = p.url;
        ahead.digest = digest;
        m_ahead.append(ahead);
        jobs.append({ ahead.ticket, p.answer.body, drawn, m_pictureScale });
    }
}

void RestAPI::OnPictureDecoded(int ticket, const QPixmap &picture)
{
    for (Ahead &ahead : m_ahead) {
        if (ahead.ticket == ticket) {
            ahead.done = true;
            ahead.picture = picture;
            return;
        }
    }
    PictureQueue *queue = nullptr;
    PendingPicture *pending = nullptr;
    if (ticket == m_pendingAvatar.ticket) {
        queue = &m_avatars;
        pending = &m_pendingAvatar;
    } else if (ticket == m_pendingSnapshot.ticket) {
        queue = &m_snapshots;
        pending = &m_pendingSnapshot;
    } else {
        return; // signed out meanwhile, or superseded
    }
    const PendingPicture done = *pending;
    *pending = PendingPicture();
    // A new roster load or a sign-out since the answer: the queue has moved on without it.
    if (done.generation != queue->Generation() || queue->CurrentIndex() < 0
        || queue->Current().url != done.url) {
        qCDebug(lcApi) << "decoded picture dropped:" << done.url.toString(QUrl::RemoveQuery);
        return;
    }
    PictureQueue::Known known = done.known;
    known.picture = picture;
    queue->Remember(done.url, known);
    if (queue == &m_avatars)
        FinishAvatar(known.picture);
    else
        FinishSnapshot(known.picture);
}

void RestAPI::HandleAvatar(const Answer &answer)
{
    Log("CurrentState: UsersAvatarsState");
    if (m_avatars.CurrentIndex() < 0) {
        Log("All avatars were recieved");
        emit ApiDataOk(AvatarsLoadedState, 0);
        Log("Signal ok is emitted");
        if (m_needScreenshots) {
            Log("Need screenshots. Send query for downloading screens");
            SendQueryForNextSnapshot();
            Log("Query was sended");
        }
        return;
    }
    Log("Fill info about avatar");
    Log("Set contact id");
    Log("Set group id");
    Log("Try to create pictre");
    RosterPicture picture;
    if (TakePicture(m_avatars, m_pendingAvatar, answer, PictureSizes::Avatar, picture))
        FinishAvatar(picture);
}

void RestAPI::FinishAvatar(const RosterPicture &picture)
{
    const int memberId = m_avatars.Current().memberId;
    const int teamId = m_avatars.Current().teamId;
    if (Logging())
        Log(QLatin1String("Picture created.Delete first element. Total elements in avatar array: ")
            + QString::number(m_avatars.Size()));
    m_avatars.Serve(QPixmap()); // the roster keeps the picture
    Log("Avatar removed from array");
    Log("Add to avatars list");
    StoreMemberPicture(teamId, memberId, picture, false);
    Log("Avatars added");
    emit ApiDataOk(UsersAvatarsState, 0);
    Log("ApiDataOk signal was emitted");
    Log("Send query for next avatar");
    SendQueryForNextAvatar();
}

void RestAPI::HandleSnapshot(const Answer &answer)
{
    Log("CurrentState: GetUserSnapshotState");
    if (Logging())
        Log(QLatin1String("Snapshot array len: ") + QString::number(m_snapshots.Size()));
    if (m_snapshots.CurrentIndex() < 0) {
        Log("Snapshots recieved");
        emit ApiDataOk(SnapshotsLoadedState, 0);
        Log("ApiDataOk signal is emitted");
        return;
    }
    Log("Fill snapshot struct for next query");
    Log("Fill  contact ID");
    Log("Fill  group ID");
    Log("Fill  pixmap");
    RosterPicture picture;
    if (TakePicture(m_snapshots, m_pendingSnapshot, answer, PictureSizes::Activity, picture))
        FinishSnapshot(picture);
}

void RestAPI::FinishSnapshot(const RosterPicture &picture)
{
    const int memberId = m_snapshots.Current().memberId;
    const int teamId = m_snapshots.Current().teamId;
    if (Logging())
        Log(QLatin1String("Fill  pixmap - ok. Try to remove from array. Array len: ")
            + QString::number(m_snapshots.Size()));
    m_snapshots.Serve(QPixmap()); // the roster keeps the picture
    Log("Snapshot removed.Add to list");
    StoreMemberPicture(teamId, memberId, picture, true);
    Log("Add to list - ok");
    emit ApiDataOk(GetUserSnapshotState, 0);
    Log("ApiDataOk signal emitted.Send query for next snapshot");
    SendQueryForNextSnapshot();
    Log("SendQueryForNextSnapshot - ok");
}

void RestAPI::HandleToolsList(const XmlAnswerReader &reader)
{
    Log("CurrentState: TeamWorkToolsState.Try to construct list");
    m_tools.Clear();
    const QString item = QLatin1String(ApiFields::ListItem);
    const int n = reader.count(item);
    for (int i = 0; i < n; ++i) {
        PictureQueue::Entry tool;
        tool.title = reader.item(item, "Tools_Title", i).toString();
        tool.url = QUrl(reader.item(item, "Tools_Image", i).toString());
        tool.link = QUrl(reader.item(item, "Tools_URL", i).toString());
        m_tools.Append(tool);
    }
    Log("List constucted");
    emit ApiDataOk(TeamWorkToolsState, 0);
    Log("Signal emitted");
    Log("Send query for tool");
    SendQueryForNextTool();
    Log("Send query for tool is ok");
}

QList<RestAPI::TeamWorkTool> RestAPI::GetTeamWorkToolsList() const
{
    QList<TeamWorkTool> tools;
    for (const PictureQueue::Entry &entry : m_tools.Entries())
        tools.append({ entry.title, entry.link, entry.picture, entry.url, entry.done });
    return tools;
}

void RestAPI::SendQueryForNextTool()
{
    if (!m_tools.SendNext())
        emit ApiDataOk(TeamWorkToolsLoadedState, 0);
}

void RestAPI::HandleToolImage(const QByteArray &body)
{
    Log("CurrentReplyState: TeamWorkToolsDownloadImage");
    Log(QString("Try to get next free index for tool. array len: %1").arg(m_tools.Size()));
    const int index = m_tools.CurrentIndex();
    Log(QString("Index getted: %1").arg(index));
    if (index < 0) {
        Log("All tools were downloaded");
        emit ApiDataOk(TeamWorkToolsLoadedState, 0);
        Log("ApiDataOk signal emitted");
        return;
    }
    Log("Tool image recieved");
    Log(QString("Try to get item from toolsArray: %1 arr len: %2").arg(index).arg(m_tools.Size()));
    Log("Tool get - ok.Fill struct");
    Log("Load picture to struct");
    const QPixmap picture = DecodePng(body);
    Log("Load picture to struct - ok. Try to get next item");
    Log(QString("Try to replace item with index: %1 and arr len: %2")
            .arg(index)
            .arg(m_tools.Size()));
    m_tools.Serve(picture);
    Log("Item replace is ok. Try to get next free url for tool");
    const int next = m_tools.CurrentIndex();
    Log(QString("Tool get with index: %1 and arr len: %2").arg(next).arg(m_tools.Size()));
    if (next < 0) {
        Log("No tool finded for download");
        emit ApiDataOk(TeamWorkToolsLoadedState, 0);
        Log("ApiDataOk signal emitted");
    } else {
        Log("Try to send query for next tool");
        SendQueryForNextTool();
        Log("Query was sended");
    }
}
