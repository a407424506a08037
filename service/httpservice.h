#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

class QIODevice;

namespace httplib {
class ContentReader;
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

class PictureMaker;
class RequestJournal;
class ServiceState;
class WebPages;

// The HTTPS side: the "/kwd/" API, pictures, web pages, snaps, the update file and the
// loopback-only control endpoint ("/_control/..."). Runs on cpp-httplib's own threads.
class HttpService
{
public:
    struct Options
    {
        QString dataDir;
        QString listen = QStringLiteral("127.0.0.1");
        quint16 port = 8443;
        QString publicUrl; // scheme, host and port put into answers; empty: from listen/port
        QString updateVersion = QStringLiteral("1.0");
        QString updateFile; // served as the update download; empty: a small generated file
    };
    // Sends a chat message from the service's own address (called from an HTTP thread).
    using ChatSender = std::function<bool(const QString &to, const QString &text)>;

    HttpService(ServiceState &state, RequestJournal &journal, PictureMaker &pictures,
        WebPages &pages, const Options &options, ChatSender chatSender);
    ~HttpService();

    bool start(const QString &certificatePath, const QString &keyPath, QString *error);
    void stop();
    QString baseUrl() const { return m_baseUrl; }

private:
    void handle(const httplib::Request &req, httplib::Response &res);
    void handleControl(const httplib::Request &req, httplib::Response &res);
    void handleApi(const httplib::Request &req, httplib::Response &res);
    void handleLogin(const httplib::Request &req, httplib::Response &res);
    // An upload's body is spooled to a file as it arrives and parsed from a mapping of it.
    void handleSpooledUpload(
        const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader);
    // raw: the multipart body; heapAtStart: ServiceState::heapInUse() when the request began
    void handleUpload(const httplib::Request &req, httplib::Response &res, bool snap,
        const QByteArray &raw, qint64 heapAtStart);
    void handlePicture(const httplib::Request &req, httplib::Response &res);
    void handleSite(const httplib::Request &req, httplib::Response &res);
    void handleSnap(const httplib::Request &req, httplib::Response &res);
    void handleDiaryFile(const httplib::Request &req, httplib::Response &res);
    // body: the spooled body, or null for the body read into the request
    void journal(const httplib::Request &req, QIODevice *body = nullptr);
    bool applyFault(const httplib::Request &req, httplib::Response &res);
    QString updateFileName() const;

    ServiceState &m_state;
    RequestJournal &m_journal;
    PictureMaker &m_pictures;
    WebPages &m_pages;
    Options m_options;
    ChatSender m_chatSender;
    QString m_baseUrl;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
};
