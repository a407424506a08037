#pragma once

#include "picturedecoder.h"
#include "picturefetcher.h"
#include "picturequeue.h"
#include "rostermanager.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QNetworkCookie>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QTime>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;
class QNetworkRequest;
class XmlAnswerReader;

// Client of the service's HTTPS API. Every request is sent at once and carries its state; the
// answer arrives as ApiDataOk or ApiDataError with that state. Chains (teams, members, avatars,
// activity pictures; tools, tool images) are driven by the answers.
class RestAPI : public QObject
{
    Q_OBJECT

public:
    enum ApiState {
        NoState = 0,
        LoginState = 21,
        GetTeamsState = 23,
        GetUsersState = 24,
        UsersLoadedState = 25,
        UsersAvatarsState = 26,
        AvatarsLoadedState = 27,
        NetworkErrorState = 28,
        ScreenshotUpload = 29,
        ScreensnapUpload = 30,
        GetUpdateState = 31, // the name GetUpdate belongs to the request operation
        UserAvatarState = 32,
        GetUserSnapshotState = 33,
        SnapshotsLoadedState = 34,
        AboutState = 35,
        TeamWorkToolsState = 36,
        TeamWorkToolsLoadedState = 37,
        TeamWorkToolsDownloadImage = 38,
        UserStatusState = 39,
        UpdateFileRecieved = 40,
        WorkState = 41
    };
    Q_ENUM(ApiState)

    struct SecurityUserInfo
    {
        int memberId = 0;
        QString hashKey;
        QUrl profilePictureUrl;
        QUrl activityPictureUrl;
        QString chatStatus;
        QString login;
        QString password;
        QString passwordHash;
        QString fullName;
        QString lastWork;
        QString userName;
    };

    struct AboutInfo
    {
        QString title;
        QString description;
    };

    struct UpdateInfo
    {
        QString version;
        QUrl url;
    };

    struct TeamWorkTool
    {
        QString title;
        QUrl url;
        QPixmap image;
        QUrl imageUrl;
        bool downloaded = false;
    };

    // Answers longer than this are refused: the request fails as if the network had failed.
    static constexpr qint64 MaxAnswerBytes = 8 * 1024 * 1024;

    // Answers whether the network is up; replaces the built-in test for every instance (tests).
    using OnlineTest = std::function<bool()>;

    RestAPI(QString login, QString password, QObject *parent = nullptr);
    ~RestAPI() override;

    // Requests; each answer comes back as ApiDataOk / ApiDataError with the request's state.
    void Login();
    void GetTeams();
    void GetUsers(int teamId);
    // `ticket` comes back as the argument of the answer, so that each answer finds its capture.
    void UploadScreenshot(QString title, QString activeWindow, int keyStrokes, int mouseClicks,
        QString machineDetails, QByteArray pngImage, int teamRoomId, QTime timer, int ticket = 0);
    void UploadScreensnap(QString title, QString activeWindow, int keyStrokes, int mouseClicks,
        QString machineDetails, QByteArray image, int teamRoomId, QString description,
        int permission, QString password);
    void GetUpdate();
    void GetUserAvatar();
    void GetAbout();
    void GetTeamWorkTools();
    void ChangeChatStatus(RosterManager::STATUS status);
    void StartWork(QTime time, int teamRoomId);
    void StopWork(QTime time, int teamRoomId);

    // Chains driven by the answers.
    void SendQueryForNextTeam(int teamId);
    void SendQueryForNextAvatar();
    void SendQueryForNextSnapshot();
    void SendQueryForNextTool();

    // Update download: a plain GET of the stored download URL.
    void StartUpdateDownload();
    void CancelUpdateDownload();

    void SetSecurityUserInfo(RestAPI::SecurityUserInfo info);
    RestAPI::SecurityUserInfo GetSecurityUserInfo() const;
    void SetLoginData(QString login, QString password);
    bool IsLoggedIn() const { return m_loggedIn; }

    AboutInfo GetAboutInfo() const { return m_about; }
    UpdateInfo GetUpdateInfo() const { return m_update; }
    void SetUpdateInfo(UpdateInfo info) { m_update = info; }
    QList<RosterManager::ROSTER_GROUP> GetRosterGroups() const { return m_roster.GetGroups(); }
    // The roster the answers fill (tests fill it directly).
    RosterManager &Roster() { return m_roster; }
    QList<TeamWorkTool> GetTeamWorkToolsList() const;
    void SetNeedAvatars(bool need) { m_needAvatars = need; }
    void SetNeedScreenshots(bool need) { m_needScreenshots = need; }
    int CurrentTeamId() const { return m_currentTeamId; }
    // The pixel ratio of the screen the roster is drawn on: avatars and activity pictures are
    // kept at their drawn size at 1x, or at 2x for any larger ratio.
    void SetPictureScale(qreal ratio);
    qreal PictureScale() const { return m_pictureScale; }
    // Signed out: the picture queues are emptied, pictures still being decoded are dropped and
    // nothing is remembered about any picture.
    void StopPictures();

    // Building blocks of the requests, public so that their exact bytes can be checked.
    static void AddFormPart(QByteArray &body, const QByteArray &boundary,
        const QByteArray &disposition, const QString &name, const QByteArray &data, bool isLast,
        bool isFile);
    // A form part's lines before and after its data.
    static QByteArray FormPartHead(const QByteArray &boundary, const QByteArray &disposition,
        const QString &name, bool isFile);
    static QByteArray FormPartEnd(const QByteArray &boundary, bool isLast);
    static QString PermissionName(int permission);
    // "online", "do not disturb", "offline" or empty when the status sends nothing.
    static QString ChatStatusText(RosterManager::STATUS status);
    // The value as it goes into a form body or query string: Latin-1, percent-encoded.
    static QString EncodeValue(const QString &value);
    // The template with %1, %2, ... replaced in one pass by the encoded values.
    static QString FillTemplate(const QString &templ, const QStringList &values);
    // Lower-case hexadecimal MD5 of the Latin-1 bytes.
    static QString PasswordDigest(const QString &password);
    // Hardware address of the first interface that has one, or empty.
    static QString MacAddress();
    // Hours, minutes and seconds, two digits each.
    static QString TimeText(const QTime &time);
    // The answer body as text: Latin-1 up to the first zero byte.
    static QString BodyText(const QByteArray &body);
    // The fixed headers of a multipart POST, in the order they are set.
    static QList<QPair<QByteArray, QByteArray>> MultipartHeaders(
        const QUrl &url, const QByteArray &boundary, int bodySize);

    // States whose answers are pictures or files, never read as XML.
    static bool IsFileState(ApiState state);

    // What is wrong with the certificate of host, as one sentence for the user.
    static QString CertificateProblem(QSslError::SslError error, const QString &host);
    // The certificate problem of the last request refused for one; empty when there was none.
    QString LastCertificateProblem() const { return m_certificateProblem; }
    // The authorities the requests' configuration holds: those of the "/service/CaCertificates"
    // file only when it is set, else Qt's default (none where OpenSSL can look the system's up
    // as a chain needs them).
    static QList<QSslCertificate> TrustedAuthorities();

    static void SetOnlineTest(OnlineTest test);
    // How long a transfer may make no progress before it fails, for every instance (tests).
    static void SetRequestStall(int ms);
    bool IsOnline() const;

signals:
    void ApiDataOk(RestAPI::ApiState state, QVariant args);
    void ApiDataError(RestAPI::ApiState state, QVariant args);
    void DownloadProgress(int bytesRecv, int bytesTotal);
    // A line for the API log, its secrets masked already (ApiLogWriter::WriteMasked).
    void NetworkManagerLogSignal(QString text);
    // An API request (not a picture) was answered with an HTTP status (true), or could not
    // connect to the service at all (false); sent before the answer's own signal.
    void ServiceReached(bool reached);

public slots:
    void OnRequestFinished(QNetworkReply *reply);
    void OnSslErrors(QNetworkReply *reply, QList<QSslError> errorList);
    void UpdateDownloadProgress(qint64 recv, qint64 total);
    void UpdateDownloadFinished();
    void UpdateReadyRead();

private:
    enum EndpointRow {
        RowLogin,
        RowTeams,
        RowMembers,
        RowDiaries,
        RowScreensnaps,
        RowUpdates,
        RowAboutUs,
        RowAbout,
        RowOnline,
        RowWork,
        RowCount
    };
    struct Endpoint
    {
        QUrl url;
        QString params;
    };
    // A picture answer being decoded: for which queue generation and address, and what is to be
    // remembered about it once decoded.
    struct PendingPicture
    {
        int ticket = 0;
        int generation = -1;
        QUrl url;
        PictureQueue::Known known;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // What the handling of an answer needs of it, however it was fetched.
    struct Answer
    {
        QUrl url;
        int state = NoState;
        int ticket = 0;
        int error = 0; // a QNetworkReply::NetworkError
        QString errorString;
        int status = 0;
        QByteArray etag;
        QByteArray lastModified;
        QByteArray body;
        bool tooLarge = false;
        bool update = false; // the update download
    };
    // A member picture asked of the picture fetcher, ahead of its turn or at it.
    struct Prefetch
    {
        int id = 0;
        ApiState state = NoState;
        int generation = -1;
        QUrl url;
        Headers conditions; // If-None-Match / If-Modified-Since as sent
        enum Stage { Waiting, Done, Declined } stage = Waiting;
        Answer answer;
        QList<QNetworkCookie> cookies; // set by the answer
    };
    // A request other than a picture's sent through the fetcher.
    struct AnswerFetch
    {
        int id = 0;
        ApiState state = NoState;
        QUrl url;
    };
    // Member pictures asked for ahead of their turn, at most; more are asked for when fewer than
    // half of them are left.
    static constexpr int PrefetchBatch = 64;
    // Plain lines kept, at most (a 20-team roster logs about 1500 different ones a refresh).
    static constexpr int MostPlainLines = 4096;

    static int &RequestStallMs();
    void FillEndpoints();
    QNetworkRequest MakeRequest(ApiState state, const QUrl &url) const;
    bool CheckOnline();
    void PostForm(ApiState state, const QUrl &url, const QString &query);
    void Get(ApiState state, const QString &url, const QString &params,
        const Headers &headers = Headers());
    // Every request goes out through the shared manager here, with this client's own cookies.
    // A GET, or a POST of `body` or of the open `device` (which must outlive the reply).
    QNetworkReply *Send(
        QNetworkRequest request, const QByteArray *body = nullptr, QIODevice *device = nullptr);
    // A picture request, conditional when an earlier answer for url is known.
    void GetPicture(ApiState state, const PictureQueue &queue, const QUrl &url);
    static Headers Conditions(const PictureQueue::Known &known);
    // Asks the fetcher for the queue's current picture (unless asked already) and the next ones.
    void FetchPicture(ApiState state, const PictureQueue &queue, const QUrl &url);
    // Handles the answer awaited by the picture chain once it is there.
    void TakePrefetched();
    void OnFetched(int id, const PictureFetcher::Answer &answer);
    void OnFetchFailed(int id, int error, const QString &text);
    void OnFetchDeclined(int id);
    // Forgets the pictures asked for, but the one with id kept: their answers are not taken.
    void DropPrefetches(int kept = 0);
    // The fetcher set to the current trust, stall time and answer limit.
    void PrepareFetcher();
    // A GET for the fetcher, with this client's cookies and the extra headers.
    PictureFetcher::Request FetchRequest(int id, const QUrl &url, const Headers &extra) const;
    // The answer as handled, and the cookies it sets.
    static Answer FetchedAnswer(const QUrl &url, int state, const PictureFetcher::Answer &fetched,
        QList<QNetworkCookie> &cookies);
    // A request whose answer is handled as it comes, sent through the fetcher.
    void FetchAnswer(ApiState state, const QUrl &url);
    bool TakeAnswerFetch(int id, AnswerFetch &fetch);
    // `ticket` travels with the request and comes back with its answer.
    void PostMultipart(ApiState state, const QUrl &url, const QByteArray &boundary,
        const QByteArrayList &pieces, int ticket = 0);
    void SendWorkState(QTime time, int teamRoomId, const QString &action);
    // Aborts the reply as soon as its answer is known to exceed MaxAnswerBytes.
    void LimitAnswer(QNetworkReply *reply);
    // Whether anybody takes the log lines: when nobody does, none is made.
    bool Logging() const;
    // A string literal: nothing in it to mask.
    void Log(const char *text);
    void Log(const QString &text);
    // Whether the line was logged before and masking left it as it was, with the secrets of now.
    bool KnownPlainLine(const QPair<quint64, quint64> &digest);
    void KeepPlainLine(const QPair<quint64, quint64> &digest);
    // ApiLogWriter::Excerpt(text); the masked part of a long answer that was plain before (the
    // same answer each minute) is not masked again.
    QString AnswerExcerpt(const QString &text);

    void HandleLogin(const XmlAnswerReader &reader);
    void HandleTeams(const XmlAnswerReader &reader, const QString &text);
    // Each team's members as read from its last members answer, and that answer's digest: the
    // same answer again is not read again.
    struct MembersRead
    {
        QByteArray digest;
        QList<RosterManager::ROSTER_ITEM> members;
        QList<PictureQueue::Entry> avatars;
        QList<PictureQueue::Entry> activity;
    };
    void HandleMembers(const XmlAnswerReader &reader);
    MembersRead ReadMembers(const XmlAnswerReader &reader, const QByteArray &digest) const;
    // True when the answer failed (and was handled as such).
    bool HandleAnswer(const Answer &answer);
    void LogSslErrors(const QUrl &url, const QList<QSslError> &errors);
    void HandleAvatar(const Answer &answer);
    void HandleSnapshot(const Answer &answer);
    // The picture of the current entry of queue from its answer: the known picture when the
    // answer is 304 or brings the same bytes, else decoded off this thread. True when finished
    // at once (picture set), false when Decoded finishes it later.
    bool TakePicture(PictureQueue &queue, PendingPicture &pending, const Answer &answer,
        const QSize &drawn, RosterPicture &picture);
    void OnPictureDecoded(int ticket, const QPixmap &picture);
    // Adds the changed pictures of the queue's other answers already in to the decoding of
    // the one waited for, so that they are decoded together.
    void DecodeAhead(ApiState state, const PictureQueue &queue, const QSize &drawn,
        QList<PictureDecoder::Job> &jobs);
    void FinishAvatar(const RosterPicture &picture);
    void FinishSnapshot(const RosterPicture &picture);
    void HandleToolsList(const XmlAnswerReader &reader);
    void HandleToolImage(const QByteArray &body);
    void HandleErrorReply(ApiState state, const Answer &answer, const QString &text);
    static QString ErrorsMessage(const XmlAnswerReader &reader);
    void MarkTeamLoaded(int teamId);
    void StoreMemberPicture(int teamId, int memberId, const RosterPicture &picture, bool activity);
    void ResetUser();

    QString m_login;
    QString m_password;
    QString m_passwordHash;
    std::shared_ptr<QNetworkAccessManager> m_manager; // shared by the clients of a thread
    QNetworkCookieJar *m_cookies = nullptr; // this client's own
    bool m_loggedIn = false;
    int m_memberId = 0;
    QHash<const char *, QString> m_fixedLines; // the literals logged, each made once
    // Digests of the lines that masking left as they were; most come again each minute (the
    // same requests, the same picture addresses). The secrets they were masked for.
    QSet<QPair<quint64, quint64>> m_plainLines;
    QString m_plainHashKey;
    QString m_plainPasswordHash;
    QString m_hashKey;
    QUrl m_profilePictureUrl;
    QUrl m_activityPictureUrl;
    QString m_chatStatus;
    QString m_fullName;
    QString m_lastWork;
    QString m_userName;
    Endpoint m_endpoints[RowCount];
    bool m_localService = false; // the service runs on this machine
    int m_currentTeamId = 0;
    QPointer<QNetworkReply> m_updateReply;
    QString m_certificateProblem;

    AboutInfo m_about;
    UpdateInfo m_update;
    RosterManager m_roster;
    PictureQueue m_avatars { PictureQueue::RemoveEntries };
    PictureQueue m_snapshots { PictureQueue::RemoveEntries };
    PictureQueue m_tools { PictureQueue::MarkEntries };
    bool m_needAvatars = true;
    bool m_needScreenshots = true;
    PictureDecoder m_decoder;
    PendingPicture m_pendingAvatar;
    PendingPicture m_pendingSnapshot;
    int m_lastTicket = 0;
    // Changed pictures decoded before their answers' turn.
    struct Ahead
    {
        int ticket = 0;
        int state = NoState;
        int generation = 0;
        QUrl url;
        QByteArray digest;
        bool done = false;
        QPixmap picture;
    };
    QList<Ahead> m_ahead;
    QHash<int, MembersRead> m_membersRead; // by team

    qreal m_pictureScale = 1.0;
    PictureFetcher m_fetcher;
    QList<Prefetch> m_prefetches; // in the order asked
    QList<AnswerFetch> m_answerFetches; // sent through the fetcher, in the order asked
    int m_lastPrefetch = 0;
    int m_awaited = 0; // the prefetch the picture chain waits for
    bool m_taking = false;
};

Q_DECLARE_METATYPE(RestAPI::ApiState)
Q_DECLARE_METATYPE(RestAPI::SecurityUserInfo)
Q_DECLARE_METATYPE(RestAPI::UpdateInfo)
