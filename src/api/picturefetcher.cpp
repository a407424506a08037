/*
 * A small HTTP/1.1 client for GET requests over raw sockets, keeping connections keyed by scheme,
 * host, port and TLS generation. Fetch builds each request's bytes into an Exchange queued on a
 * Connection. Write connects lazily, then writes, pipelining once an answer shows the connection
 * persists. OnReadyRead feeds Parse, a stage machine over the status line, headers and
 * length-delimited or chunked bodies, which collects Events. Retire resends a connection's
 * requests elsewhere, and GiveUp and Decline end them. Emit turns events into signals, skipping
 * cancelled ids. Per connection, a stall timer fails the awaited request and an idle timer removes
 * it after the keep-alive time.
 */
#include "picturefetcher.h"

#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcApi)

namespace {

// A status line or header line longer than this, or headers longer in all, are malformed.
constexpr int MaxHeaderBytes = 64 * 1024;

bool IsToken(const QByteArray &list, const char *token)
{
    // Items are trimmed and compared case-insensitively, so "Keep-Alive, Upgrade" holds "upgrade";
    // an empty list holds no non-empty token.
    for (const QByteArray &item : list.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The value of `name=` in a Keep-Alive header, or -1.
int KeepAliveParameter(const QByteArray &value, const char *name)
{
    // Only the first item with that name counts: in "timeout=5, max=100", name "max" gives 100,
    // and a non-number or negative value gives -1 without looking further.
    for (const QByteArray &item : value.split(',')) {
        const QByteArray part = item.trimmed();
        const int equals = part.indexOf('=');
        if (equals > 0 && part.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int number = part.mid(equals + 1).trimmed().toInt(&ok);
            return ok && number >= 0 ? number : -1;
        }
    }
    return -1;
}

// "Host: name[:port]\r\n" for a request to url.
QByteArray HostLine(const QUrl &url)
{
    // toAce turns an international host name into its ASCII form; an IPv6 literal contains colons
    // and is bracketed so that a following port stays separable.
    QByteArray host = QUrl::toAce(url.host());
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return "Host: " + host + "\r\n";
}

} // namespace

// A request queued or written on a connection; retried marks that it already counted as tried
// once, so Retire declines it after a second failed attempt.
struct PictureFetcher::Exchange
{
    int id = 0;
    QUrl url;
    QByteArray bytes; // the request as it goes out
    bool retried = false;
    bool shared = false; // written together with other requests
};

// The parse fields below persist across reads, so an answer may arrive split over any number of
// readyRead signals.
struct PictureFetcher::Connection
{
    enum Stage { StatusLine, HeaderLines, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };

    QString scheme;
    QString host;
    int port = 0;
    QByteArray hostLine; // "Host: ...\r\n" of its requests whose addresses give this port
    int hostLinePort = -1; // as the address gives it: -1 when it gives none
    int tlsGeneration = 0;
    QTcpSocket *socket = nullptr;
    bool ready = false; // connected, and encrypted for https
    bool persistent = false; // an answer showed that it stays open: requests may be pipelined
    bool closing = false; // takes no new requests
    QList<Exchange> unsent;
    QList<Exchange> sent; // written; their answers come in this order
    QTimer *stall = nullptr; // deleted later: it may be the one that ended the connection
    QTimer *idle = nullptr;
    int keepAliveMs = DefaultKeepAliveMs;
    int left = -1; // requests the server still takes on it; -1 while it has not said
    int written = 0; // requests written on it
    bool sharedAnswered = false; // a request written together with others was answered
    bool sslErrors = false;

    // The answer being read.
    QByteArray buffer;
    // Where Parse resumes: StatusLine and HeaderLines for the head, Body for a Content-Length
    // body, and the chunk stages and Trailers for chunked ones.
    Stage stage = StatusLine;
    Answer answer;
    // Bytes of the current answer's status, header and trailer lines, each counted with two bytes
    // for its line end, checked against MaxHeaderBytes.
    int headerBytes = 0;
    // Body or chunk bytes still to be read.
    qint64 remaining = 0;
    bool chunked = false;
    // The current answer says the server closes after it; Parse reads nothing past it.
    bool closeAfter = false;
    bool http10 = false;
};

// An outcome collected while a connection is parsed or ended, and emitted by Emit only after the
// connection work is finished.
struct PictureFetcher::Event
{
    enum Kind { AnsweredEvent, FailedEvent, DeclinedEvent };
    Kind kind = AnsweredEvent;
    int id = 0;
    Answer answer;
    int error = 0;
    QString text;
};

// The first header of that name, compared case-insensitively; a null array when there is none.
QByteArray PictureFetcher::Answer::Header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

PictureFetcher::PictureFetcher(QObject *parent)
    : QObject(parent)
{
    // Registers Answer once per process so that it can travel through queued signal connections;
    // the function-local static keeps later constructions from registering it again.
    static const int registered = qRegisterMetaType<PictureFetcher::Answer>();
    Q_UNUSED(registered)
}

PictureFetcher::~PictureFetcher()
{
    // Remove erases the connection from m_connections, so taking the back each time empties the
    // list; pending requests get no signal.
    while (!m_connections.empty())
        Remove(m_connections.back().get());
}

bool PictureFetcher::Handles(const QUrl &url)
{
    const QString scheme = url.scheme();
    // Only http and https addresses with a host and no user name or password are fetched here.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

void PictureFetcher::SetTls(const QSslConfiguration &config, int generation)
{
    // The same generation keeps the stored sessions; a new one drops them. Existing connections
    // are left alone until ConnectionFor finds their generation outdated.
    if (generation == m_tlsGeneration)
        return;
    m_tls = config;
    m_tlsGeneration = generation;
    m_sessions.clear();
}

void PictureFetcher::Fetch(const QList<Request> &requests)
{
    // Connections given requests in this call, each written once after all requests are queued, so
    // several requests to one host can leave in one write.
    QList<Connection *> touched;
    for (const Request &request : requests) {
        const QUrl &url = request.url;
        Connection *connection = ConnectionFor(url);
        // Path and query only; an empty target becomes "/" below.
        const QByteArray target
            = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        Exchange exchange;
        exchange.id = request.id;
        exchange.url = url;
        QByteArray &out = exchange.bytes;
        out.reserve(256);
        out += "GET ";
        out += target.isEmpty() ? QByteArray("/") : target;
        out += " HTTP/1.1\r\n";
        // The port is named as the address names it.
        out += url.port() == connection->hostLinePort ? connection->hostLine : HostLine(url);
        for (const auto &header : request.headers) {
            out += header.first;
            out += ": ";
            out += header.second;
            out += "\r\n";
        }
        // The blank line ends the head; a GET carries no body here.
        out += "\r\n";
        connection->unsent.append(exchange);
        if (!touched.contains(connection))
            touched.append(connection);
    }
    for (Connection *connection : touched)
        Write(connection);
}

void PictureFetcher::Cancel(int id)
{
    // A request not yet written is simply dropped. Otherwise its id is remembered: Retire does not
    // resend it and Emit swallows its next event, each removing the id from the set.
    for (const auto &connection : m_connections) {
        for (int i = 0; i < connection->unsent.size(); ++i) {
            if (connection->unsent.at(i).id == id) {
                connection->unsent.removeAt(i);
                return;
            }
        }
    }
    m_cancelled.insert(id);
}

bool PictureFetcher::Busy(const QUrl &url) const
{
    const QString scheme = url.scheme();
    // Without a port in the address, the scheme's default is used, as in ConnectionFor, so both
    // find the same connection.
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return std::any_of(m_connections.cbegin(), m_connections.cend(), [&](const auto &c) {
        return !c->closing && c->scheme == scheme && c->port == port && c->host == url.host()
            && (!c->sent.isEmpty() || !c->unsent.isEmpty());
    });
}

PictureFetcher::Connection *PictureFetcher::ConnectionFor(const QUrl &url)
{
    const QString scheme = url.scheme();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    // Closing connections are skipped. A matching one from an older TLS generation is closed to
    // new work, and a new connection is made for this address.
    for (const auto &connection : m_connections) {
        if (connection->closing || connection->scheme != scheme || connection->port != port
            || connection->host != url.host())
            continue;
        if (connection->tlsGeneration == m_tlsGeneration)
            return connection.get();
        // Made with authorities that changed since: it finishes what it has and closes.
        connection->closing = true;
        connection->unsent.clear();
        // With no answers owed it is removed at once; the break is needed because Remove erased it
        // from m_connections, which invalidates this loop's iterator.
        if (connection->sent.isEmpty()) {
            Remove(connection.get());
            break;
        }
    }
    auto made = std::make_unique<Connection>();
    Connection *connection = made.get();
    connection->scheme = scheme;
    connection->host = url.host();
    connection->port = port;
    connection->hostLine = HostLine(url);
    connection->hostLinePort = url.port();
    connection->tlsGeneration = m_tlsGeneration;
    // The timers have no parent; Remove stops them and deletes them later.
    connection->stall = new QTimer;
    connection->idle = new QTimer;
    connection->stall->setSingleShot(true);
    connection->idle->setSingleShot(true);
    connect(
        connection->stall, &QTimer::timeout, this, [this, connection] { OnStalled(connection); });
    // With nothing to do, the connection is removed after its keep-alive time.
    connect(connection->idle, &QTimer::timeout, this, [this, connection] { Remove(connection); });
    m_connections.push_back(std::move(made));
    return connection;
}

void PictureFetcher::Connect(Connection *connection)
{
    const bool tls = connection->scheme == QLatin1String("https");
    // The socket has no parent either; Remove aborts it and deletes it later.
    QTcpSocket *socket = tls ? new QSslSocket : new QTcpSocket;
    connection->socket = socket;
    // Connects directly, bypassing any application-wide proxy.
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] { OnReadyRead(connection); });
    // A disconnect and a socket error both go to OnBroken; Remove disconnects the socket, so once
    // the connection is removed a second signal for the same failure does not reach it.
    connect(socket, &QTcpSocket::disconnected, this, [this, connection] { OnBroken(connection); });
    connect(socket, &QAbstractSocket::errorOccurred, this,
        [this, connection] { OnBroken(connection); });
    if (tls) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        // A new connection resumes the host's last session: no certificate exchange again.
        QSslConfiguration config = m_tls;
        // Session persistence is turned on even if the shared configuration disables it, so that
        // KeepSession can read a ticket back; a host without a stored session gets an empty
        // ticket.
        config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
        config.setSessionTicket(m_sessions.value(HostKey(*connection)));
        ssl->setSslConfiguration(config);
        connect(ssl, &QSslSocket::encrypted, this, [this, connection] {
            KeepSession(connection);
            OnReady(connection);
        });
        connect(ssl, &QSslSocket::newSessionTicketReceived, this,
            [this, connection] { KeepSession(connection); });
        connect(ssl, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            [this, connection](const QList<QSslError> &errors) {
                // Only flags and reports the errors, with the address of the first waiting
                // request, or an empty URL when none waits.
                connection->sslErrors = true;
                const QList<Exchange> &waiting
                    = connection->sent.isEmpty() ? connection->unsent : connection->sent;
                emit SslErrors(waiting.isEmpty() ? QUrl() : waiting.first().url, errors);
            });
        ssl->connectToHostEncrypted(connection->host, quint16(connection->port));
    } else {
        connect(socket, &QTcpSocket::connected, this, [this, connection] { OnReady(connection); });
        socket->connectToHost(connection->host, quint16(connection->port));
    }
    // The stall timer also bounds connecting: OnStalled fires if the connection is not ready
    // within m_stallMs.
    connection->stall->start(m_stallMs);
}

void PictureFetcher::KeepSession(Connection *connection)
{
    const auto *ssl = qobject_cast<QSslSocket *>(connection->socket);
    // Only a finished handshake, with the trust of today's connections, makes one.
    if (!ssl || !ssl->isEncrypted() || connection->tlsGeneration != m_tlsGeneration)
        return;
    const QByteArray session = ssl->sslConfiguration().sessionTicket();
    if (!session.isEmpty())
        m_sessions.insert(HostKey(*connection), session);
}

void PictureFetcher::Write(Connection *connection)
{
    if (connection->unsent.isEmpty())
        return;
    // New work stops the idle timer, so the connection is not removed while requests wait.
    connection->idle->stop();
    if (!connection->socket) {
        // OnReady calls Write again once the connection is ready.
        Connect(connection);
        return;
    }
    if (!connection->ready)
        return;
    // The requests go out in one write, unless the server showed that it takes only one
    // request from each read (or TLS record) and leaves the rest unread.
    const bool recordEach = m_writeEach.contains(HostKey(*connection));
    const int first = connection->sent.size();
    QByteArray out;
    // Writes while requests wait, the server's allowance is not used up, and either pipelining is
    // known to work or nothing was written yet, so the first request on a connection goes alone.
    // Example: left 2 with 5 queued sends 2 and leaves left at 0.
    while (!connection->unsent.isEmpty() && connection->left != 0
        && (connection->persistent || connection->written == 0)) {
        Exchange exchange = connection->unsent.takeFirst();
        // Each request is written and flushed on its own, so it leaves as a separate write.
        if (recordEach) {
            connection->socket->write(exchange.bytes);
            connection->socket->flush();
        } else {
            out += exchange.bytes;
        }
        connection->sent.append(exchange);
        ++connection->written;
        if (connection->left > 0)
            --connection->left;
    }
    if (!out.isEmpty()) {
        connection->socket->write(out);
        // Marked shared only when more than one request went in the combined write, so that
        // WriteEachFromNowOn can tell a server left part of one write unread.
        if (connection->sent.size() - first > 1) {
            for (int i = first; i < connection->sent.size(); ++i)
                connection->sent[i].shared = true;
        }
    }
    // The stall timer starts when answers are owed and it is not already counting; a running timer
    // is not restarted by writing.
    if (!connection->sent.isEmpty() && !connection->stall->isActive())
        connection->stall->start(m_stallMs);
}

void PictureFetcher::OnReady(Connection *connection)
{
    connection->ready = true;
    // Restarted, so that the wait for an answer counts from readiness, not from the connect.
    connection->stall->start(m_stallMs);
    Write(connection);
}

void PictureFetcher::OnReadyRead(Connection *connection)
{
    // Appended, because the buffer keeps what an earlier Parse left unread, such as half a line.
    connection->buffer += connection->socket->readAll();
    // Any bytes that arrive count as progress.
    connection->stall->start(m_stallMs);
    QList<Event> events;
    QString problem;
    // A parse failure declines every request; a closing answer or a used-up allowance retires the
    // connection and resends the rest; an empty connection goes idle; otherwise more may be
    // written, since a new answer may have made the connection persistent.
    if (!Parse(connection, events, problem))
        Decline(connection, events, problem);
    else if (connection->closeAfter && connection->stage == Connection::StatusLine)
        Retire(connection, events);
    else if (connection->sent.isEmpty() && connection->left == 0)
        Retire(connection, events); // it takes no more requests
    else if (connection->sent.isEmpty() && connection->unsent.isEmpty())
        Idle(connection);
    else
        Write(connection);
    // Signals come last, once the connection's state is settled; Emit stops if a receiver destroys
    // the fetcher.
    Emit(events);
}

void PictureFetcher::Idle(Connection *connection)
{
    connection->stall->stop();
    // A connection closed to new work is removed rather than kept for reuse.
    if (connection->closing)
        Remove(connection);
    else
        connection->idle->start(connection->keepAliveMs);
}

bool PictureFetcher::Parse(Connection *c, QList<Event> &events, QString &problem)
{
    // Consumes as many whole pieces as the buffer holds and removes the consumed bytes at the end.
    // It returns false with problem set on bad input, keeping events for answers that finished
    // before it.
    const QByteArray &in = c->buffer;
    int pos = 0;
    bool ok = true;
    auto fail = [&](const QString &why) {
        problem = why;
        ok = false;
    };
    // The line without its end, read in place: it lives while the buffer is not changed.
    auto readLine = [&](QByteArray &out) {
        // A line ends at LF, and a CR before it is dropped, so "HTTP/1.1 200 OK\r\n" and "HTTP/1.1
        // 200 OK\n" read alike; with no full line in yet, pos does not move.
        const int end = pos < in.size() ? in.indexOf('\n', pos) : -1;
        if (end < 0)
            return false;
        const int size = end > pos && in.at(end - 1) == '\r' ? end - 1 - pos : end - pos;
        // fromRawData shares the buffer's bytes without copying them; the buffer is changed only
        // after the loop.
        out = QByteArray::fromRawData(in.constData() + pos, size);
        pos = end + 1;
        return true;
    };
    // After an answer that closes the connection nothing more is read from it.
    while (ok && !(c->closeAfter && c->stage == Connection::StatusLine)) {
        bool complete = false;
        if (c->stage == Connection::Body || c->stage == Connection::ChunkData) {
            // Takes what is there, up to remaining; the int cast holds because the buffer's size
            // bounds it.
            const int take = int(qMin<qint64>(c->remaining, in.size() - pos));
            c->answer.body.append(in.constData() + pos, take);
            pos += take;
            c->remaining -= take;
            // The body or chunk is incomplete, so Parse waits for more bytes.
            if (c->remaining > 0)
                break;
            if (c->stage == Connection::ChunkData)
                c->stage = Connection::ChunkEnd;
            else
                complete = true;
        } else {
            // Bytes that arrive while no request awaits an answer are an error, not skipped.
            if (c->stage == Connection::StatusLine && pos < in.size() && c->sent.isEmpty()) {
                fail(QStringLiteral("bytes nobody asked for"));
                break;
            }
            QByteArray text;
            if (!readLine(text))
                break;
            // Chunk size and chunk-end lines are not counted, but trailer lines are.
            if (c->stage != Connection::ChunkSize && c->stage != Connection::ChunkEnd)
                c->headerBytes += text.size() + 2;
            if (c->headerBytes > MaxHeaderBytes) {
                fail(QStringLiteral("headers too long"));
                break;
            }
            switch (c->stage) {
            case Connection::StatusLine: {
                // HTTP/1.x 200 Reason
                const bool shaped = text.size() >= 12 && text.startsWith("HTTP/1.")
                    && (text.at(7) == '0' || text.at(7) == '1') && text.at(8) == ' '
                    && (text.size() == 12 || text.at(12) == ' ');
                bool number = false;
                const int status = shaped ? text.mid(9, 3).toInt(&number) : 0;
                // Any status from 100 to 599 passes here; HeadersDone decides which ones are
                // accepted.
                if (!number || status < 100 || status > 599) {
                    fail(QStringLiteral("malformed status line \"%1\"")
                             .arg(QString::fromLatin1(text.left(80))));
                    break;
                }
                c->answer = Answer();
                // The answer belongs to the oldest written request, because answers come back in
                // the order the requests were sent.
                c->answer.url = c->sent.first().url;
                c->answer.status = status;
                c->http10 = text.at(7) == '0';
                c->stage = Connection::HeaderLines;
                break;
            }
            case Connection::HeaderLines: {
                if (text.isEmpty()) {
                    // An answer without a body (304, 204 or Content-Length 0) is complete at its
                    // blank line.
                    if (HeadersDone(c, problem))
                        complete = c->stage == Connection::Body && c->remaining == 0;
                    else
                        ok = false;
                    break;
                }
                const int colon = text.indexOf(':');
                // A line that starts with whitespace, or has no name before the colon, is refused
                // rather than joined to the line before it.
                if (colon <= 0 || text.at(0) == ' ' || text.at(0) == '\t') {
                    fail(QStringLiteral("malformed header line"));
                    break;
                }
                // Names and values are trimmed, and repeated names are kept as separate pairs.
                c->answer.headers.append(
                    { text.left(colon).trimmed(), text.mid(colon + 1).trimmed() });
                break;
            }
            case Connection::ChunkSize: {
                // Anything after ';' is ignored; the size is hexadecimal, so "1a" means 26 bytes.
                const int extension = text.indexOf(';');
                bool number = false;
                c->remaining = (extension < 0 ? text : text.left(extension))
                                   .trimmed()
                                   .toLongLong(&number, 16);
                if (!number || c->remaining < 0) {
                    fail(QStringLiteral("malformed chunk size"));
                    break;
                }
                // The limit applies to the body so far plus this chunk, not to the chunk alone.
                if (c->answer.body.size() + c->remaining > m_maxAnswer) {
                    fail(QStringLiteral("longer than %1 bytes").arg(m_maxAnswer));
                    break;
                }
                // A zero-size chunk ends the data, and trailer lines follow until a blank one.
                c->stage = c->remaining == 0 ? Connection::Trailers : Connection::ChunkData;
                break;
            }
            case Connection::ChunkEnd:
                if (!text.isEmpty())
                    fail(QStringLiteral("malformed chunk end"));
                c->stage = Connection::ChunkSize;
                break;
            case Connection::Trailers:
                // Trailer lines are read and dropped; only the blank line matters.
                complete = text.isEmpty();
                break;
            case Connection::Body:
            case Connection::ChunkData:
                break;
            }
        }
        if (!complete)
            continue;
        // A single finished answer without a close is enough to allow pipelining from then on.
        c->persistent = !c->closeAfter;
        const Exchange done = c->sent.takeFirst();
        // WriteEachFromNowOn relies on this to know that at least one request of a combined write
        // was answered.
        c->sharedAnswered = c->sharedAnswered || done.shared;
        Event event;
        event.id = done.id;
        event.answer = std::move(c->answer);
        // Resets for the next answer, which may already be in the same buffer.
        c->answer = Answer();
        c->stage = Connection::StatusLine;
        c->headerBytes = 0;
        events.append(event);
    }
    // Only consumed bytes are removed, so a partial line stays for the next read.
    c->buffer.remove(0, pos);
    return ok;
}

bool PictureFetcher::HeadersDone(Connection *c, QString &problem)
{
    const Answer &a = c->answer;
    const int status = a.status;
    // 1xx answers, and 3xx answers other than 304, are declined; no interim answers or redirects
    // are followed here.
    if (status < 200 || (status >= 300 && status < 400 && status != 304)) {
        problem = QStringLiteral("status %1").arg(status);
        return false;
    }
    // The first value of each header read here, in one pass.
    QByteArray encoding, connection, keepAlive, transfer, length;
    const struct
    {
        QLatin1String name;
        QByteArray *value;
    } wanted[] = { { QLatin1String("Content-Encoding"), &encoding },
        { QLatin1String("Connection"), &connection }, { QLatin1String("Keep-Alive"), &keepAlive },
        { QLatin1String("Transfer-Encoding"), &transfer },
        { QLatin1String("Content-Length"), &length } };
    // The first occurrence of each wanted header counts; a later duplicate is skipped because its
    // value is no longer null.
    for (const auto &header : a.headers) {
        for (const auto &w : wanted) {
            if (header.first.size() == w.name.size() && w.value->isNull()
                && qstrnicmp(header.first.constData(), w.name.data(), w.name.size()) == 0) {
                // Found, even when empty.
                *w.value = header.second.isNull() ? QByteArray("") : header.second;
                break;
            }
        }
    }
    // A body coded other than identity is refused, since it is not decoded here.
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0) {
        problem = QStringLiteral("content encoding %1").arg(QString::fromLatin1(encoding));
        return false;
    }
    // For example, an HTTP/1.0 answer without a Connection header closes, while an HTTP/1.1 one
    // stays open.
    c->closeAfter
        = IsToken(connection, "close") || (c->http10 && !IsToken(connection, "keep-alive"));
    if (!keepAlive.isEmpty()) {
        const int timeout = KeepAliveParameter(keepAlive, "timeout");
        if (timeout >= 0)
            c->keepAliveMs = int(qMin<qint64>(timeout * qint64(1000), DefaultKeepAliveMs));
        // Taken as the most requests of the connection, counted from the first; some servers
        // count down from there, others repeat it.
        const int max = KeepAliveParameter(keepAlive, "max");
        // Only the first max seen sets left: max=100 after 3 written leaves 97, and max below the
        // count written gives 0.
        if (max >= 0 && c->left < 0)
            c->left = qMax(0, max - c->written);
    }
    // A Transfer-Encoding on 304 or 204 is ignored, because those answers carry no body.
    c->chunked = !transfer.isEmpty() && status != 304 && status != 204;
    if (c->chunked && transfer.compare("chunked", Qt::CaseInsensitive) != 0) {
        problem = QStringLiteral("transfer encoding %1").arg(QString::fromLatin1(transfer));
        return false;
    }
    c->remaining = 0;
    c->stage = c->chunked ? Connection::ChunkSize : Connection::Body;
    // A chunked body needs no Content-Length; 304 and 204 answers complete with remaining at 0.
    if (c->chunked || status == 304 || status == 204)
        return true;
    bool number = false;
    // A missing Content-Length fails too, so bodies that end at the close of the connection are
    // not read here.
    c->remaining = length.toLongLong(&number);
    if (!number || c->remaining < 0) {
        problem
            = length.isEmpty() ? QStringLiteral("no length") : QStringLiteral("malformed length");
        return false;
    }
    if (c->remaining > m_maxAnswer) {
        problem = QStringLiteral("longer than %1 bytes").arg(m_maxAnswer);
        return false;
    }
    c->answer.body.reserve(int(c->remaining));
    return true;
}

void PictureFetcher::Retire(Connection *connection, QList<Event> &events, bool counted)
{
    // Without a connection made, every request counts as tried.
    const int sent = !counted
        ? 0
        : connection->sent.size() + (connection->ready ? 0 : connection->unsent.size());
    // Written requests come first, then queued ones, so the order of owed matches the count above.
    QList<Exchange> owed = connection->sent + connection->unsent;
    connection->sent.clear();
    connection->unsent.clear();
    // Removed before resending, so ConnectionFor cannot pick this connection again.
    Remove(connection);
    QList<Connection *> touched;
    for (int i = 0; i < owed.size(); ++i) {
        Exchange exchange = owed.at(i);
        // A cancelled request is dropped, and its id leaves the cancelled set.
        if (m_cancelled.remove(exchange.id))
            continue;
        // A request that was already tried once and fails again is declined instead of sent a
        // third time.
        if (i < sent && exchange.retried) {
            Event event;
            event.kind = Event::DeclinedEvent;
            event.id = exchange.id;
            events.append(event);
            continue;
        }
        if (i < sent)
            exchange.retried = true;
        // A resend starts outside any combined write.
        exchange.shared = false;
        Connection *again = ConnectionFor(exchange.url);
        again->unsent.append(exchange);
        if (!touched.contains(again))
            touched.append(again);
    }
    for (Connection *again : touched)
        Write(again);
}

void PictureFetcher::Decline(Connection *connection, QList<Event> &events, const QString &problem)
{
    const QList<Exchange> &waiting
        = connection->sent.isEmpty() ? connection->unsent : connection->sent;
    // Logs only the first address, without its query, with the number of requests handed back.
    if (!waiting.isEmpty())
        qCWarning(lcApi).noquote()
            << QString(
                   "picture answer from %1 not handled here (%2); %3 request(s) sent another way")
                   .arg(waiting.first().url.toString(QUrl::RemoveQuery), problem)
                   .arg(connection->sent.size() + connection->unsent.size());
    GiveUp(connection, events, Event::DeclinedEvent);
}

void PictureFetcher::GiveUp(
    Connection *connection, QList<Event> &events, int kind, int error, const QString &text)
{
    // Every request, written or queued, gets the same event, and the connection is removed before
    // the events are emitted.
    const QList<Exchange> owed = connection->sent + connection->unsent;
    connection->sent.clear();
    connection->unsent.clear();
    Remove(connection);
    for (const Exchange &exchange : owed) {
        Event event;
        event.kind = Event::Kind(kind);
        event.id = exchange.id;
        event.error = error;
        event.text = text;
        events.append(event);
    }
}

bool PictureFetcher::WriteEachFromNowOn(Connection *connection, QList<Event> &events)
{
    // Only the first of the requests written together was answered, and nothing of the next
    // answer came.
    if (!connection->sharedAnswered || connection->stage != Connection::StatusLine
        || !connection->buffer.isEmpty())
        return false;
    // Looks for a request that is still awaited and was part of a combined write.
    const auto shared = std::find_if(connection->sent.cbegin(), connection->sent.cend(),
        [](const Exchange &exchange) { return exchange.shared; });
    if (shared == connection->sent.cend())
        return false;
    const QString key = HostKey(*connection);
    // The host key stays for the fetcher's lifetime, so Write sends requests one by one on every
    // later connection to that host.
    m_writeEach.insert(key);
    qCInfo(lcApi).noquote() << QString(
        "%1 left pipelined picture requests unanswered; from now on each goes in a "
        "write of its own")
                                   .arg(key);
    // The server did not take them: they are sent again without counting as tried.
    Retire(connection, events, false);
    return true;
}

QString PictureFetcher::HostKey(const Connection &connection)
{
    return QStringLiteral("%1://%2:%3")
        .arg(connection.scheme, connection.host)
        .arg(connection.port);
}

void PictureFetcher::OnBroken(Connection *connection)
{
    QList<Event> events;
    QTcpSocket *socket = connection->socket;
    // Checked first: a server that dropped the unanswered rest of a combined write gets its
    // requests resent one at a time.
    if (WriteEachFromNowOn(connection, events)) {
        // sent again on a new connection
    } else if (socket && socket->error() == QAbstractSocket::SslHandshakeFailedError) {
        // The stored session is dropped, so the next connection makes a full handshake.
        m_sessions.remove(HostKey(*connection));
        // As a failed handshake of any other request: the requests fail, nothing is retried.
        GiveUp(connection, events, Event::FailedEvent, QNetworkReply::SslHandshakeFailedError,
            socket->errorString());
    } else {
        // An answer cut short is sent for again with the others.
        Retire(connection, events);
    }
    Emit(events);
}

void PictureFetcher::OnStalled(Connection *connection)
{
    QList<Event> events;
    if (WriteEachFromNowOn(connection, events)) {
        Emit(events);
        return;
    }
    // The awaited request is the oldest written one, or the first queued one when nothing went out
    // yet, as with a stalled connect.
    QList<Exchange> &waiting = connection->sent.isEmpty() ? connection->unsent : connection->sent;
    if (!waiting.isEmpty()) {
        // As with any other request: the one waited for fails with the time-out.
        Event event;
        event.kind = Event::FailedEvent;
        // Taken out of the list, so that Retire resends only the others.
        event.id = waiting.takeFirst().id;
        event.error = QNetworkReply::OperationCanceledError;
        event.text = QStringLiteral("Operation canceled");
        events.append(event);
    }
    Retire(connection, events);
    Emit(events);
}

void PictureFetcher::Remove(Connection *connection)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->get() != connection)
            continue;
        std::unique_ptr<Connection> gone = std::move(*it);
        m_connections.erase(it);
        // Timers and socket are disconnected before stop and abort, so that the signals they raise
        // do not reach handlers for a freed connection.
        for (QTimer *timer : { gone->stall, gone->idle }) {
            timer->disconnect(this);
            timer->stop();
            timer->deleteLater();
        }
        if (gone->socket) {
            gone->socket->disconnect(this);
            gone->socket->abort();
            gone->socket->deleteLater();
        }
        return;
    }
}

void PictureFetcher::Emit(const QList<Event> &events)
{
    // If a receiver destroys the fetcher, alive becomes null and the remaining events are not
    // emitted.
    QPointer<PictureFetcher> alive(this);
    for (const Event &event : events) {
        if (!alive)
            return;
        // A cancelled request's event is swallowed once, and its id is forgotten.
        if (m_cancelled.remove(event.id))
            continue;
        switch (event.kind) {
        case Event::AnsweredEvent:
            emit Answered(event.id, event.answer);
            break;
        case Event::FailedEvent:
            emit Failed(event.id, event.error, event.text);
            break;
        case Event::DeclinedEvent:
            emit Declined(event.id);
            break;
        }
    }
}
