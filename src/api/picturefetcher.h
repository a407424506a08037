#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

// GETs of pictures over persistent HTTP/1.1 connections, one per scheme, host and port, all on
// the fetcher's own thread. A new connection carries one request until its answer shows that the
// connection stays open; from then on the requests waiting go out together, pipelined, in one
// write (one each to a server that left the later requests of a shared write unanswered), and
// each answer is parsed as its bytes arrive. When a connection closes or breaks with answers
// outstanding, the unanswered requests are sent once more on a new one. What is not handled
// here (a redirect, a 1xx, a malformed or too large answer, a second failure) is declined, for
// the caller to send another way. A connection with nothing to do closes after the server's
// keep-alive time; a server may close it earlier, and a request that finds it closed goes again
// on a new one. The next connection to a host resumes its TLS session.
class PictureFetcher : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        int id = 0; // the caller's: its answer comes back with it
        QUrl url;
        Headers headers; // sent after Host
    };

    struct Answer
    {
        QUrl url;
        int status = 0;
        Headers headers; // in the order received
        QByteArray body;
        // The first value of the header, any case of its name; empty when there is none.
        QByteArray Header(const QByteArray &name) const;
    };

    // How long a connection with nothing to do stays open while the server names no keep-alive
    // time of its own, and the longest kept when it names one: past a minute, so that what is
    // fetched each minute finds its connection open.
    static constexpr int DefaultKeepAliveMs = 75000;

    explicit PictureFetcher(QObject *parent = nullptr);
    ~PictureFetcher() override;

    // Whether url can be fetched here: http or https, a host and no user name.
    static bool Handles(const QUrl &url);

    // The TLS configuration of new connections; open ones made with an older generation take
    // no new requests and close when they are done.
    void SetTls(const QSslConfiguration &config, int generation);
    // How long an exchange may make no progress before it fails.
    void SetStall(int ms) { m_stallMs = ms; }
    // Longer answers are declined.
    void SetMaxAnswer(qint64 bytes) { m_maxAnswer = bytes; }

    // Sends the requests, pipelined.
    void Fetch(const QList<Request> &requests);
    // The answer of the request is not reported (it may still be read off its connection).
    void Cancel(int id);

    int OpenConnections() const { return int(m_connections.size()); }
    // Whether a request for url would wait behind others on its host's connection.
    bool Busy(const QUrl &url) const;

signals:
    void Answered(int id, const PictureFetcher::Answer &answer);
    // No answer came in time, or the TLS handshake failed: error is a QNetworkReply error.
    void Failed(int id, int error, const QString &text);
    // Not handled here: to be sent another way.
    void Declined(int id);
    // Certificate problems of a connection, for the first request waiting on it; never ignored.
    void SslErrors(const QUrl &url, const QList<QSslError> &errors);

private:
    struct Exchange;
    struct Connection;
    struct Event;

    Connection *ConnectionFor(const QUrl &url);
    void Queue(Connection *connection, const Exchange &exchange);
    void Connect(Connection *connection);
    void Write(Connection *connection);
    void OnReady(Connection *connection);
    // Remembers the connection's TLS session for the next connection to its host.
    void KeepSession(Connection *connection);
    void OnReadyRead(Connection *connection);
    void OnBroken(Connection *connection);
    void OnStalled(Connection *connection);
    void Idle(Connection *connection);
    // Parses what has arrived; false when the connection must be given up.
    bool Parse(Connection *connection, QList<Event> &events, QString &problem);
    // At the end of an answer's headers: how its body is read; false when it is not handled.
    bool HeadersDone(Connection *connection, QString &problem);
    // Closes the connection and sends what it still owed again, once; not counted: again as
    // if never sent.
    void Retire(Connection *connection, QList<Event> &events, bool counted = true);
    // When only the first of requests written together was answered: the host gets one
    // request per write from now on and the unanswered ones go again. False otherwise.
    bool WriteEachFromNowOn(Connection *connection, QList<Event> &events);
    static QString HostKey(const Connection &connection);
    void Decline(Connection *connection, QList<Event> &events, const QString &problem);
    // Closes the connection and reports each request it owed as an event of that kind.
    void GiveUp(Connection *connection, QList<Event> &events, int kind, int error = 0,
        const QString &text = QString());
    void Remove(Connection *connection);
    void Emit(const QList<Event> &events);

    std::vector<std::unique_ptr<Connection>> m_connections;
    QSslConfiguration m_tls;
    int m_tlsGeneration = 0;
    int m_stallMs = 30000;
    qint64 m_maxAnswer = 8 * 1024 * 1024;
    QSet<int> m_cancelled;
    QSet<QString> m_writeEach; // hosts that take one request from each read
    QHash<QString, QByteArray> m_sessions; // by host: the last TLS session, with this trust
};

Q_DECLARE_METATYPE(PictureFetcher::Answer)
