// The picture fetcher against a server that answers scripted bytes: how answers are read, what
// is sent again, what is declined, time-outs and idle connections.
#include "picturefetcher.h"
#include "testmain.h"

#include <QNetworkReply>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What the server does with one request: sends bytes, then maybe closes the connection. A
// request without a step of its own gets a short 200 answer.
struct Step
{
    // Written as they are; they may be a partial or malformed answer, and an empty value sends
    // nothing.
    QByteArray bytes;
    // After writing, the connection is closed, and any requests still buffered on it are dropped
    // unanswered.
    bool close = false;
    bool hang = false; // nothing more is read or answered on that connection
    bool reset = false; // the connection is reset instead (nothing is sent)
};

// A plain-HTTP server on 127.0.0.1 that takes the steps in the order the requests arrive, over
// all its connections.
class ScriptedServer : public QObject
{
public:
    // Taken from the front, one per complete request, whatever connection it came on; once the
    // list is empty each request gets the default 200 answer with body "ok".
    QList<Step> steps;
    QList<QByteArray> requests; // request line and headers, in the order received
    int connections = 0;
    // The most complete requests found in a single read; more than 1 means requests were
    // pipelined.
    int mostInOneRead = 0; // requests that arrived together
    int quietCloseMs = 0; // closes a connection quiet for this long without saying so first
    // How many connections the quiet timer closed.
    int closedQuiet = 0;

    ScriptedServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Several connections may be pending at one signal, so all of them are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // The timer belongs to the socket and goes with it. It restarts each time written
                // bytes go out and stops when bytes come in, so a connection closes quietCloseMs
                // after its last answer only if no new request arrives first.
                if (quietCloseMs > 0) {
                    auto *quiet = new QTimer(socket);
                    quiet->setSingleShot(true);
                    connect(quiet, &QTimer::timeout, socket, [this, socket] {
                        ++closedQuiet;
                        // The buffer is dropped first, so a partial request is never parsed on a
                        // closing connection.
                        m_buffers.remove(socket);
                        socket->disconnectFromHost();
                    });
                    connect(socket, &QTcpSocket::readyRead, quiet, [quiet] { quiet->stop(); });
                    connect(socket, &QTcpSocket::bytesWritten, quiet,
                        [this, quiet] { quiet->start(quietCloseMs); });
                }
            }
        });
        // Port 0 lets the system pick a free port, which Url reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl Url(const QString &path) const
    {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void Read(QTcpSocket *socket)
    {
        // Returning before readAll leaves a hung connection's bytes unread in the socket.
        if (m_hung.contains(socket))
            return;
        // Keeps partial request bytes between reads until their blank line arrives.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        int together = 0;
        // Requests are GETs without a body, so each one ends at its first blank line; the request
        // and its 4-byte terminator are cut from the buffer, then the search repeats on what is
        // left.
        for (int end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            requests << buffer.left(end);
            buffer.remove(0, end + 4);
            // Counts requests parsed in this read, for mostInOneRead.
            mostInOneRead = qMax(mostInOneRead, ++together);
            const Step step = steps.isEmpty()
                ? Step { "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false }
                : steps.takeFirst();
            if (step.reset) {
                // Lingering on with a zero timeout makes closing the socket send a TCP reset
                // rather than a normal close.
                const linger now { 1, 0 };
                setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now,
                    sizeof now);
                m_buffers.remove(socket);
                socket->abort();
                // The rest of the buffer goes with the connection, unanswered and unrecorded.
                return;
            }
            socket->write(step.bytes);
            if (step.hang) {
                // Once hung, the connection gets no further reads or answers, so requests after
                // this one on it never get answers.
                m_hung.insert(socket);
                return;
            }
            // A close drops the rest of this connection's buffer, so pipelined requests after this
            // one have to be sent again by the client.
            if (step.close) {
                socket->disconnectFromHost();
                m_buffers.remove(socket);
                return;
            }
        }
    }

    QTcpServer m_server;
    // Partial request bytes for each connection.
    QHash<QTcpSocket *, QByteArray> m_buffers;
    // Connections whose step hung; their reads are skipped.
    QSet<QTcpSocket *> m_hung;
};

// A TLS server on 127.0.0.1 that reads one request each time its socket becomes readable and
// answers it; requests that came in the same record wait in its TLS layer until more bytes
// arrive. Optionally closes a connection that has been quiet for a while.
class FirstOfRecordServer : public QTcpServer
{
public:
    int connections = 0;
    int resumed = 0; // connections whose handshake resumed an earlier session
    int requests = 0;
    int leftInRecord = 0; // requests found waiting in the TLS layer after one was answered
    // When above zero, each answer restarts a timer that drops the connection this many
    // milliseconds later; incoming bytes do not stop it.
    int quietCloseMs = 0;

    FirstOfRecordServer()
    {
        // Builds a self-signed certificate at start: a P-256 key, valid for an hour from now, with
        // subject and issuer both CN=test, signed with its own key; clients skip verification.
        m_key = EVP_EC_gen("P-256");
        m_cert = X509_new();
        X509_set_version(m_cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 3600);
        X509_set_pubkey(m_cert, m_key);
        X509_NAME *name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("test"), -1, -1, 0);
        X509_set_issuer_name(m_cert, name);
        X509_sign(m_cert, m_key, EVP_sha256());
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, m_cert);
        SSL_CTX_use_PrivateKey(m_ctx, m_key);
        listen(QHostAddress::LocalHost, 0);
    }

    ~FirstOfRecordServer() override
    {
        // keys() returns a copy, so Drop can remove entries while the loop runs; every peer is
        // dropped, freeing its SSL object, before the context goes.
        for (Peer *peer : m_peers.keys())
            Drop(peer);
        SSL_CTX_free(m_ctx);
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }

    QUrl Url(const QString &path) const
    {
        return QUrl(QString("https://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

protected:
    // The descriptor is never wrapped in a QTcpSocket: OpenSSL reads it directly.
    void incomingConnection(qintptr fd) override
    {
        ++connections;
        auto *peer = new Peer;
        peer->fd = int(fd);
        // Non-blocking, so SSL_accept and SSL_read return WANT_READ instead of holding up the
        // event loop.
        fcntl(peer->fd, F_SETFL, fcntl(peer->fd, F_GETFL) | O_NONBLOCK);
        peer->ssl = SSL_new(m_ctx);
        SSL_set_fd(peer->ssl, peer->fd);
        // This fires only when the raw socket has bytes; decrypted bytes already held by OpenSSL
        // do not make it fire, which is what leaves a second request in the same record waiting.
        peer->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        peer->quiet.setSingleShot(true);
        connect(&peer->quiet, &QTimer::timeout, this, [this, peer] { Drop(peer); });
        connect(
            peer->notifier, &QSocketNotifier::activated, this, [this, peer] { Readable(peer); });
        // Used as a set; the value means nothing.
        m_peers.insert(peer, true);
    }

private:
    // Created per connection and owned through m_peers until Drop deletes it.
    struct Peer
    {
        int fd = -1;
        SSL *ssl = nullptr;
        QSocketNotifier *notifier = nullptr;
        bool accepted = false;
        // The current request's bytes so far, up to its blank line.
        QByteArray request;
        QTimer quiet;
    };

    void Readable(Peer *peer)
    {
        char peek = 0;
        // MSG_PEEK leaves the byte for OpenSSL; a result of zero means the client closed its side.
        if (recv(peer->fd, &peek, 1, MSG_PEEK) == 0) {
            Drop(peer); // closed by the client
            return;
        }
        // Each readable event moves the handshake on; WANT_READ means more bytes are needed, and
        // any other error drops the connection.
        if (!peer->accepted) {
            const int result = SSL_accept(peer->ssl);
            if (result == 1) {
                peer->accepted = true;
                resumed += SSL_session_reused(peer->ssl) ? 1 : 0;
            } else if (SSL_get_error(peer->ssl, result) != SSL_ERROR_WANT_READ)
                Drop(peer);
            return;
        }
        // Reads one byte at a time and stops at the first complete request, so anything decrypted
        // after it stays inside OpenSSL.
        while (!peer->request.endsWith("\r\n\r\n")) {
            char byte = 0;
            const int n = SSL_read(peer->ssl, &byte, 1);
            // WANT_READ leaves the partial request in place for the next readable event.
            if (n <= 0) {
                if (SSL_get_error(peer->ssl, n) != SSL_ERROR_WANT_READ)
                    Drop(peer);
                return;
            }
            peer->request += byte;
        }
        // One request is answered per readable event; the function returns after it.
        peer->request.clear();
        ++requests;
        // Decrypted bytes left over mean another request came in the same record; it is counted
        // but not answered now.
        if (SSL_pending(peer->ssl) > 0)
            ++leftInRecord;
        const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        SSL_write(peer->ssl, answer.constData(), answer.size());
        if (quietCloseMs > 0)
            peer->quiet.start(quietCloseMs);
    }

    void Drop(Peer *peer)
    {
        // Remove fails for a peer already dropped, so a second Drop does nothing.
        if (!m_peers.remove(peer))
            return;
        // Drop may run inside this notifier's own signal, so it is disabled and deleted later
        // rather than deleted here.
        peer->notifier->setEnabled(false);
        peer->notifier->deleteLater();
        SSL_free(peer->ssl);
        ::close(peer->fd);
        peer->quiet.stop();
        // Stopping and disconnecting the timer keeps its timeout from reaching Drop again.
        peer->quiet.disconnect();
        // The peer is deleted on a later pass of the event loop, since Drop may be running from
        // its own timer's signal.
        QTimer::singleShot(0, [peer] { delete peer; });
    }

    EVP_PKEY *m_key = nullptr;
    X509 *m_cert = nullptr;
    SSL_CTX *m_ctx = nullptr;
    QHash<Peer *, bool> m_peers;
};

// For example, Ok("abc") gives "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"; extra headers go
// before the length.
QByteArray Ok(const QByteArray &body, const QByteArray &extra = QByteArray())
{
    return "HTTP/1.1 200 OK\r\n" + extra + "Content-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

} // namespace

// Needed to use a QList<Step> as a test data column.
Q_DECLARE_METATYPE(QList<Step>)

class TestPictureFetcher : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<PictureFetcher> m_fetcher;
    QMap<int, QString> m_outcomes; // by request id: "200 body", "failed 5", "declined"

    // Ids run from firstId to firstId + count - 1, each asking for /p/<id>.png with an
    // If-None-Match header, all passed in one Fetch call.
    void fetch(int count, int firstId = 1)
    {
        QList<PictureFetcher::Request> requests;
        for (int i = 0; i < count; ++i) {
            PictureFetcher::Request request;
            request.id = firstId + i;
            request.url = m_server->Url(QString("/p/%1.png").arg(firstId + i));
            request.headers = { { "If-None-Match", "\"v1\"" } };
            requests << request;
        }
        m_fetcher->Fetch(requests);
    }

    // Waits up to 5 s for at least count outcomes; on a timeout it returns one string naming what
    // did arrive, so the failed comparison shows it. Values come in id order, since the map is
    // keyed by id.
    QStringList outcomes(int count)
    {
        if (!QTest::qWaitFor([&] { return m_outcomes.size() >= count; }, 5000))
            return { "timed out with " + QStringList(m_outcomes.values()).join(", ") };
        return m_outcomes.values();
    }

private slots:
    void init()
    {
        // Each test gets a new server and fetcher.
        m_server = std::make_unique<ScriptedServer>();
        m_fetcher = std::make_unique<PictureFetcher>();
        m_outcomes.clear();
        connect(m_fetcher.get(), &PictureFetcher::Answered, this,
            [this](int id, const PictureFetcher::Answer &answer) {
                // An empty body leaves a trailing space, as in "304 ".
                m_outcomes[id] = QString("%1 %2").arg(answer.status).arg(QString(answer.body));
            });
        connect(m_fetcher.get(), &PictureFetcher::Failed, this,
            [this](int id, int error, const QString &) {
                m_outcomes[id] = QString("failed %1").arg(error);
            });
        connect(m_fetcher.get(), &PictureFetcher::Declined, this,
            [this](int id) { m_outcomes[id] = "declined"; });
    }

    void cleanup()
    {
        m_fetcher.reset();
        m_server.reset();
    }

    void answers_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("connections");

        // Only the first request has a step; the second gets the default answer on the same
        // connection.
        QTest::newRow("length") << QList<Step> { { Ok("abc"), false } } << 2
                                << QStringList { "200 abc", "200 ok" } << 1;
        // A 3-byte chunk with an extension, a 10-byte chunk (hex A), the last chunk and a trailer;
        // the bodies joined give "abc0123456789".
        QTest::newRow("chunked, extension and trailer")
            << QList<Step> { { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "3;x=1\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n",
                   false } }
            << 2 << QStringList { "200 abc0123456789", "200 ok" } << 1;
        // If a 304 body were read from its 9-byte length, it would swallow the next answer; all
        // three stay on one connection.
        QTest::newRow("304 has no body, even with a length")
            << QList<Step> { { "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", false },
                   { "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n", false } }
            << 3 << QStringList { "304 ", "304 ", "200 ok" } << 1;
        // 4xx and 5xx statuses are reported through Answered, not as failures.
        QTest::newRow("errors are answers")
            << QList<Step> { { "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", false },
                   { "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", false } }
            << 3 << QStringList { "404 gone", "500 ", "200 ok" } << 1;
        // The server drops whatever it had buffered after the close, so the last three are sent
        // again on a second connection.
        QTest::newRow("close after the second: the rest on a new connection")
            << QList<Step> { { Ok("a"), false }, { Ok("b", "Connection: close\r\n"), true } } << 5
            << QStringList { "200 a", "200 b", "200 ok", "200 ok", "200 ok" } << 2;
        // An HTTP/1.0 answer without keep-alive, followed by a close: the second request opens a
        // new connection.
        QTest::newRow("HTTP/1.0 without keep-alive closes")
            << QList<Step> { { "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\na", true } } << 2
            << QStringList { "200 a", "200 ok" } << 2;
        // The body stops after 3 of its 10 bytes and the connection closes; the request is sent
        // again on a new connection and gets the default answer.
        QTest::newRow("dropped in the body: sent again")
            << QList<Step> { { Ok("a"), false },
                   { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true } }
            << 3 << QStringList { "200 a", "200 ok", "200 ok" } << 2;
        // The same request is closed on twice with nothing sent, so it is declined, and the third
        // gets an answer on a third connection.
        QTest::newRow("dropped twice: declined")
            << QList<Step> { { Ok("a"), false }, { "", true }, { "", true } } << 3
            << QStringList { "200 a", "declined", "200 ok" } << 3;
        // A redirect is declined, and so is every request still waiting behind it; no second
        // connection is opened.
        QTest::newRow("redirect: declined with the rest")
            << QList<Step> { { Ok("a"), false },
                   { "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", false } }
            << 3 << QStringList { "200 a", "declined", "declined" } << 1;
        QTest::newRow("1xx: declined") << QList<Step> { { "HTTP/1.1 100 Continue\r\n\r\n", false } }
                                       << 1 << QStringList { "declined" } << 1;
        QTest::newRow("malformed status line: declined")
            << QList<Step> { { "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na", false },
                   { "HTTP/9 OK\r\n\r\n", false } }
            << 2 << QStringList { "200 a", "declined" } << 1;
        QTest::newRow("malformed chunk size: declined") << QList<Step> {
            { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false }
        } << 1 << QStringList { "declined" } << 1;
        // With neither a length nor chunking the body would last until the close, and that is
        // declined.
        QTest::newRow("no length: declined")
            << QList<Step> { { "HTTP/1.1 200 OK\r\n\r\nabc", true } } << 1
            << QStringList { "declined" } << 1;
    }

    void answers()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(int, requests);
        QFETCH(QStringList, expected);
        QFETCH(int, connections);
        m_server->steps = steps;
        // The declined rows, apart from the one about dropping, expect a warning containing "not
        // handled here".
        if (QByteArray(QTest::currentDataTag()).contains("declined")
            && !QByteArray(QTest::currentDataTag()).startsWith("dropped"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not handled here"));
        fetch(requests);
        QCOMPARE(outcomes(requests), expected);
        QCOMPARE(m_server->connections, connections);
        // The first request the server saw must carry the request line, a Host with its port, and
        // the given header.
        const QByteArray first = m_server->requests.first();
        QVERIFY2(first.startsWith("GET /p/1.png HTTP/1.1\r\nHost: 127.0.0.1:"), first);
        QVERIFY2(first.contains("\r\nIf-None-Match: \"v1\""), first);
    }

    // After the first answer showed the connection stays open, the rest go out together.
    void requestsArePipelined()
    {
        // One answer first, so the fetcher has seen a kept connection before the other 20 (ids 2
        // to 21) go out.
        fetch(1);
        QCOMPARE(outcomes(1), QStringList { "200 ok" });
        fetch(20, 2);
        QCOMPARE(outcomes(21).size(), 21);
        QCOMPARE(m_server->connections, 1);
        // At least two requests arrived in one read, so they went out together.
        QVERIFY2(m_server->mostInOneRead > 1, qPrintable(QString::number(m_server->mostInOneRead)));
        QCOMPARE(m_server->requests.size(), 21);
        QVERIFY(m_server->requests.last().startsWith("GET /p/21.png HTTP/1.1\r\n"));
    }

    void keepAliveMaxStartsANewConnection()
    {
        // The Keep-Alive max limits the first connection; the rest go on a second connection, and
        // 6 requests seen for 6 ids shows none had to be resent.
        m_server->steps = { { Ok("a", "Keep-Alive: timeout=5, max=3\r\n"), false } };
        fetch(1);
        QCOMPARE(outcomes(1), QStringList { "200 a" });
        fetch(5, 2);
        QCOMPARE(outcomes(6).size(), 6);
        QVERIFY(!m_outcomes.values().contains("declined"));
        QCOMPARE(m_server->connections, 2);
        QCOMPARE(m_server->requests.size(), 6); // nothing was sent twice
    }

    void stalledAnswerFailsAndTheRestGoOn()
    {
        // An answer still unfinished after 300 ms fails. The second step sends half a header and
        // hangs, so request 2 fails with OperationCanceledError and request 3 goes on a new
        // connection.
        m_fetcher->SetStall(300);
        m_server->steps = { { Ok("a"), false }, { "HTTP/1.1 200 OK\r\nContent-Len", false, true } };
        fetch(3);
        QCOMPARE(outcomes(3),
            QStringList({ "200 a", QString("failed %1").arg(QNetworkReply::OperationCanceledError),
                "200 ok" }));
        QCOMPARE(m_server->connections, 2);
    }

    void refusedConnectionIsDeclined()
    {
        const QUrl url = m_server->Url("/p/1.png");
        // With nothing listening, the connection is refused, and that is reported as declined
        // rather than failed.
        m_server.reset(); // nobody listens there any more
        m_fetcher->Fetch({ { 7, url, {} } });
        QVERIFY(QTest::qWaitFor([&] { return m_outcomes.contains(7); }, 5000));
        QCOMPARE(m_outcomes.value(7), QString("declined"));
    }

    void cancelledAnswerIsNotReported()
    {
        fetch(1);
        QCOMPARE(outcomes(1).size(), 1);
        fetch(3, 2);
        // Request 3 is cancelled while in flight; waiting for 4 gives its answer time to arrive,
        // and only 1, 2 and 4 are recorded.
        m_fetcher->Cancel(3);
        QVERIFY(QTest::qWaitFor([&] { return m_outcomes.contains(4); }, 5000));
        QCOMPARE(m_outcomes.keys(), QList<int>({ 1, 2, 4 }));
    }

    void idleConnectionCloses()
    {
        // The fetcher itself closes the connection about 1 s after it goes idle, within the 3 s
        // allowed; the next request opens connection 2.
        m_server->steps = { { Ok("a", "Keep-Alive: timeout=1\r\n"), false } };
        fetch(1);
        QCOMPARE(outcomes(1), QStringList { "200 a" });
        QCOMPARE(m_fetcher->OpenConnections(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_fetcher->OpenConnections(), 0, 3000);
        fetch(1, 2);
        QCOMPARE(outcomes(2).size(), 2);
        QCOMPARE(m_server->connections, 2);
    }

    // A server may close a connection the fetcher still keeps, while it is idle or just as a
    // request goes out on it: no request is lost and none fails.
    void serverClosesAKeptConnection_data()
    {
        QTest::addColumn<QList<Step>>("steps"); // for the requests after the first answer
        QTest::addColumn<int>("quietCloseMs");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("sent"); // requests the server saw
        QTest::addColumn<int>("connections");
        const QStringList ok { "200 a", "200 ok", "200 ok" };
        // The server closes the idle connection after 1000 ms; the fetcher has seen it close, so
        // both later requests go on a new connection and the server sees 3 requests.
        QTest::newRow("closed while idle") << QList<Step>() << 1000 << ok << 3 << 2;
        // Request 2 is recorded, then reset; it goes again with request 3 on a new connection, so
        // the server sees the first request, request 2 twice and request 3: 4 in all.
        QTest::newRow("reset as the next request arrives")
            << QList<Step> { { "", false, false, true } } << 0 << ok << 4 << 2;
        QTest::newRow("closed as the next request arrives")
            << QList<Step> { { "", true } } << 0 << ok << 4 << 2;
        // Request 2 is closed on, then reset on the second connection, so it is declined, while
        // request 3 gets an answer on a third connection.
        QTest::newRow("closed again on the new connection: sent another way")
            << QList<Step> { { "", true }, { "", false, false, true } } << 0
            << QStringList { "200 a", "declined", "200 ok" } << 4 << 3;
    }

    void serverClosesAKeptConnection()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(int, quietCloseMs);
        QFETCH(QStringList, expected);
        QFETCH(int, sent);
        QFETCH(int, connections);
        m_server->quietCloseMs = quietCloseMs;
        // With no keep-alive time given, the fetcher keeps the connection past the 1500 ms wait
        // unless the server closes it.
        m_server->steps = { { Ok("a"), false } }; // names no keep-alive time
        fetch(1);
        QCOMPARE(outcomes(1), QStringList { "200 a" });
        // Outlasts the 1000 ms quiet close.
        QTest::qWait(1500);
        QCOMPARE(m_server->closedQuiet, quietCloseMs > 0 ? 1 : 0);
        // Kept past the server's time; closed once the server closed it.
        QCOMPARE(m_fetcher->OpenConnections(), quietCloseMs > 0 ? 0 : 1);
        m_server->steps = steps;
        fetch(2, 2);
        QCOMPARE(outcomes(3), expected);
        QCOMPARE(m_server->requests.size(), sent);
        QCOMPARE(m_server->connections, connections);
    }

    // A server that answers only the first of the requests sharing a record gets them one per
    // record from then on; the unanswered ones are sent again and none fails.
    void oneRequestPerRecordAfterAStall_data()
    {
        QTest::addColumn<int>("quietCloseMs");
        QTest::addColumn<int>("stallMs");
        // Either the server drops the connection 1000 ms after its last answer, well inside the 30
        // s stall, or the 300 ms stall gives up first; both lead to a second connection.
        QTest::newRow("closed by the server") << 1000 << 30000;
        QTest::newRow("stalled") << 0 << 300;
    }

    void oneRequestPerRecordAfterAStall()
    {
        QFETCH(int, quietCloseMs);
        QFETCH(int, stallMs);
        FirstOfRecordServer server;
        server.quietCloseMs = quietCloseMs;
        m_fetcher->SetStall(stallMs);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        // Changing the second argument from 1 to 2 counts as new trust in
        // newConnectionResumesTheSession.
        m_fetcher->SetTls(tls, 1);
        // Shadows the member fetch: requests for the TLS server, with no headers.
        auto fetch = [&](int first, int count) {
            QList<PictureFetcher::Request> requests;
            for (int id = first; id < first + count; ++id)
                requests.append({ id, server.Url(QString("/p/%1.png").arg(id)), {} });
            m_fetcher->Fetch(requests);
        };

        fetch(1, 1);
        QCOMPARE(outcomes(1), QStringList { "200 ok" });
        // The fetcher logs this at info level when it gives up on the requests left unanswered.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("unanswered; from now on each"));
        // Ids 2 to 6 go out in one write; the server answers only id 2 and leaves the other four
        // unanswered.
        fetch(2, 5);
        QCOMPARE(outcomes(6), QVector<QString>(6, "200 ok").toList());
        QCOMPARE(server.connections, 2);
        QCOMPARE(server.leftInRecord, 1); // only the first shared write
        QCOMPARE(server.requests, 6); // the shared write's first, then the four left again

        // Remembered: the next ones go one per record at once, on the same connection.
        fetch(7, 4);
        QCOMPARE(outcomes(10), QVector<QString>(10, "200 ok").toList());
        QCOMPARE(server.connections, 2);
        QCOMPARE(server.leftInRecord, 1);
        // Four more requests, each answered once on the second connection, and none of them left
        // waiting in a record.
        QCOMPARE(server.requests, 10);
    }

    // A connection after one the server closed resumes its TLS session, unless the trust
    // changed in between.
    void newConnectionResumesTheSession_data()
    {
        QTest::addColumn<bool>("newTrust");
        QTest::addColumn<int>("resumed");
        QTest::newRow("same trust") << false << 1;
        QTest::newRow("new trust") << true << 0;
    }

    void newConnectionResumesTheSession()
    {
        QFETCH(bool, newTrust);
        QFETCH(int, resumed);
        FirstOfRecordServer server;
        // The server drops the connection 50 ms after answering, so the second request needs a new
        // connection.
        server.quietCloseMs = 50;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_fetcher->SetTls(tls, 1);
        m_fetcher->Fetch({ { 1, server.Url("/p/1.png"), {} } });
        QCOMPARE(outcomes(1), QStringList { "200 ok" });
        // Waits until the fetcher has seen the close, so the second fetch cannot reuse the
        // connection.
        QVERIFY(QTest::qWaitFor([&] { return m_fetcher->OpenConnections() == 0; }, 5000));
        if (newTrust)
            m_fetcher->SetTls(tls, 2);
        m_fetcher->Fetch({ { 2, server.Url("/p/2.png"), {} } });
        QCOMPARE(outcomes(2), QStringList({ "200 ok", "200 ok" }));
        QCOMPARE(server.connections, 2);
        QCOMPARE(server.resumed, resumed);
    }

    void handlesOnlyPlainAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handled");
        // Only absolute http and https addresses without a user name are handled; a port is
        // allowed.
        QTest::newRow("https") << "https://host:8443/a.png" << true;
        QTest::newRow("http") << "http://host/a.png" << true;
        QTest::newRow("user name") << "https://me@host/a.png" << false;
        QTest::newRow("ftp") << "ftp://host/a.png" << false;
        QTest::newRow("relative") << "a.png" << false;
    }

    void handlesOnlyPlainAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, handled);
        QCOMPARE(PictureFetcher::Handles(QUrl(url)), handled);
    }
};

KW_TEST_MAIN(TestPictureFetcher)
#include "tst_picturefetcher.moc"
