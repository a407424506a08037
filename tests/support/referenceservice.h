#pragma once

#include "childprocess.h"

#include <QJsonObject>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace kwtest {

// The reference service (service/kestrelworkshop-service) started for one test on free
// loopback ports with a throw-away data folder, and its loopback control endpoint.
//
// The built-in demo seed has twelve members in three teams; every demo member signs in with
// the login below and the password "<login>-pass" (DemoPassword("omar") == "omar-pass"), and
// chats with the same user name and password. "dana" (member 1) is in all three teams.
class ReferenceService
{
public:
    // A fault answered for the next `count` requests to `path` (exact, or a prefix ending in
    // "*"): an HTTP status with or without an "errors" message, malformed XML, a delay before
    // the answer, or a dropped connection.
    struct Fault
    {
        QString path;
        int count = 1;
        int status = 0;
        bool withMessage = false;
        QString message;
        bool malformed = false;
        int delayMs = 0;
        bool drop = false;
    };

    static constexpr const char *DemoLogin = "dana";
    static constexpr const char *DemoPasswordText = "dana-pass";
    static constexpr int DemoMemberId = 1;
    static QString DemoPassword(const QString &login) { return login + QStringLiteral("-pass"); }
    static QStringList DemoLogins();
    static QList<int> DemoTeamIds() { return { 10, 20, 30 }; }

    ReferenceService();
    ~ReferenceService();
    ReferenceService(const ReferenceService &) = delete;
    ReferenceService &operator=(const ReferenceService &) = delete;

    // Starts the service; seedFile empty = the demo seed. extraArgs go to the command line
    // (e.g. "--update-version", "1.1").
    bool start(const QString &seedFile = QString(), const QStringList &extraArgs = {});
    void stop();
    // Stops the service and starts it again on the same ports and data.
    bool restart();
    bool isRunning() const { return m_process.isRunning(); }

    QString apiUrl() const; // "https://127.0.0.1:<port>"
    QString webUrl() const { return apiUrl(); }
    quint16 port() const { return m_port; }
    quint16 xmppPort() const { return m_xmppPort; }
    QString chatDomain() const { return QStringLiteral("localhost"); }
    QString caFile() const;
    QString dataDir() const;
    QByteArray output() { return m_process.output(); }
    QProcess &process() { return m_process.process(); }

    // Points the client's "/service/..." settings at this service (through SettingsProvider).
    void configureClient() const;
    // A TLS configuration that trusts the service's CA (for a test's own requests).
    QSslConfiguration sslConfiguration() const;

    bool injectFault(const Fault &fault);
    bool injectFault(const QString &path, int status, const QString &message = QString(),
        int count = 1); // a non-empty message is sent as "errors" answer
    bool injectMalformed(const QString &path, int count = 1);
    bool injectDelay(const QString &path, int delayMs, int count = 1);
    bool injectDrop(const QString &path, int count = 1);
    bool clearFaults();

    // status: "online", "do not disturb" or "offline"
    bool setMemberStatus(const QString &login, const QString &status);
    bool setMemberMemo(const QString &login, const QString &memo);
    bool setMemberTracking(const QString &login, bool tracking, int teamId = 0);

    // The request journal, one object per request: "time", "method", "path", "query",
    // "headers" (object), "body" (text) or "bodyBase64" (uploads), "remote".
    QList<QJsonObject> journal() const;
    QList<QJsonObject> journal(const QString &path) const; // only requests to this path
    bool clearJournal();
    // Members, teams and their current state as the service holds them.
    QJsonObject state();

    // Sends a chat message from the server's own address (the chat domain) to a user name or
    // an address; false when the recipient is not connected.
    bool sendChatMessageFromServer(const QString &to, const QString &text);

    // Plain HTTPS requests to the service (path with query), for tests and helpers.
    QByteArray get(const QString &pathAndQuery, int *status = nullptr);
    QByteArray post(const QString &path, const QByteArray &body, const QByteArray &contentType,
        int *status = nullptr);

private:
    bool control(const QString &path, const QUrlQuery &form, int *status = nullptr);
    QByteArray request(const QByteArray &method, const QString &pathAndQuery,
        const QByteArray &body, const QByteArray &contentType, int *status);

    QTemporaryDir m_dir;
    ChildProcess m_process;
    QStringList m_args;
    quint16 m_port = 0;
    quint16 m_xmppPort = 0;
};

} // namespace kwtest
