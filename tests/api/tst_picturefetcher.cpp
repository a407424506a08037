// The picture fetcher against a server that answers scripted bytes: how answers are read, what
// is sent again, what is declined, time-outs and idle connections.
#include "picturefetcher.h"
#include "testmain.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// What the server does with one request: sends bytes, then maybe closes the connection. A
// request without a step of its own gets a short 200 answer.
struct Step
{
    QByteArray bytes;
    bool close = false;
    bool hang = false; // nothing more is read or answered on that connection
};

// A plain-HTTP server on 127.0.0.1 that takes the steps in the order the requests arrive, over
// all its connections.
class ScriptedServer : public QObject
{
public:
    QList<Step> steps;
    QList<QByteArray> requests; // request line and headers, in the order received
    int connections = 0;
    int mostInOneRead = 0; // requests that arrived together

    ScriptedServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl Url(const QString &path) const
    {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void Read(QTcpSocket *socket)
    {
        if (m_hung.contains(socket))
            return;
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        int together = 0;
        for (int end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            requests << buffer.left(end);
            buffer.remove(0, end + 4);
            mostInOneRead = qMax(mostInOneRead, ++together);
            const Step step = steps.isEmpty()
                ? Step { "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false }
                : steps.takeFirst();
            socket->write(step.bytes);
            if (step.hang) {
                m_hung.insert(socket);
                return;
            }
            if (step.close) {
                socket->disconnectFromHost();
                m_buffers.remove(socket);
                return;
            }
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_hung;
};

QByteArray Ok(const QByteArray &body, const QByteArray &extra = QByteArray())
{
    return "HTTP/1.1 200 OK\r\n" + extra + "Content-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestPictureFetcher : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<PictureFetcher> m_fetcher;
    QMap<int, QString> m_outcomes; // by request id: "200 body", "failed 5", "declined"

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

    QStringList outcomes(int count)
    {
        if (!QTest::qWaitFor([&] { return m_outcomes.size() >= count; }, 5000))
            return { "timed out with " + QStringList(m_outcomes.values()).join(", ") };
        return m_outcomes.values();
    }

private slots:
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_fetcher = std::make_unique<PictureFetcher>();
        m_outcomes.clear();
        connect(m_fetcher.get(), &PictureFetcher::Answered, this,
            [this](int id, const PictureFetcher::Answer &answer) {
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

        QTest::newRow("length") << QList<Step> { { Ok("abc"), false } } << 2
                                << QStringList { "200 abc", "200 ok" } << 1;
        QTest::newRow("chunked, extension and trailer")
            << QList<Step> { { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "3;x=1\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n",
                   false } }
            << 2 << QStringList { "200 abc0123456789", "200 ok" } << 1;
        QTest::newRow("304 has no body, even with a length")
            << QList<Step> { { "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", false },
                   { "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n", false } }
            << 3 << QStringList { "304 ", "304 ", "200 ok" } << 1;
        QTest::newRow("errors are answers")
            << QList<Step> { { "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", false },
                   { "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", false } }
            << 3 << QStringList { "404 gone", "500 ", "200 ok" } << 1;
        QTest::newRow("close after the second: the rest on a new connection")
            << QList<Step> { { Ok("a"), false }, { Ok("b", "Connection: close\r\n"), true } } << 5
            << QStringList { "200 a", "200 b", "200 ok", "200 ok", "200 ok" } << 2;
        QTest::newRow("HTTP/1.0 without keep-alive closes")
            << QList<Step> { { "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\na", true } } << 2
            << QStringList { "200 a", "200 ok" } << 2;
        QTest::newRow("dropped in the body: sent again")
            << QList<Step> { { Ok("a"), false },
                   { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true } }
            << 3 << QStringList { "200 a", "200 ok", "200 ok" } << 2;
        QTest::newRow("dropped twice: declined")
            << QList<Step> { { Ok("a"), false }, { "", true }, { "", true } } << 3
            << QStringList { "200 a", "declined", "200 ok" } << 3;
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
        if (QByteArray(QTest::currentDataTag()).contains("declined")
            && !QByteArray(QTest::currentDataTag()).startsWith("dropped"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not handled here"));
        fetch(requests);
        QCOMPARE(outcomes(requests), expected);
        QCOMPARE(m_server->connections, connections);
        const QByteArray first = m_server->requests.first();
        QVERIFY2(first.startsWith("GET /p/1.png HTTP/1.1\r\nHost: 127.0.0.1:"), first);
        QVERIFY2(first.contains("\r\nIf-None-Match: \"v1\""), first);
    }

    // After the first answer showed the connection stays open, the rest go out together.
    void requestsArePipelined()
    {
        fetch(1);
        QCOMPARE(outcomes(1), QStringList { "200 ok" });
        fetch(20, 2);
        QCOMPARE(outcomes(21).size(), 21);
        QCOMPARE(m_server->connections, 1);
        QVERIFY2(m_server->mostInOneRead > 1, qPrintable(QString::number(m_server->mostInOneRead)));
        QCOMPARE(m_server->requests.size(), 21);
        QVERIFY(m_server->requests.last().startsWith("GET /p/21.png HTTP/1.1\r\n"));
    }

    void keepAliveMaxStartsANewConnection()
    {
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
        m_fetcher->Cancel(3);
        QVERIFY(QTest::qWaitFor([&] { return m_outcomes.contains(4); }, 5000));
        QCOMPARE(m_outcomes.keys(), QList<int>({ 1, 2, 4 }));
    }

    void idleConnectionCloses()
    {
        m_server->steps = { { Ok("a", "Keep-Alive: timeout=1\r\n"), false } };
        fetch(1);
        QCOMPARE(outcomes(1), QStringList { "200 a" });
        QCOMPARE(m_fetcher->OpenConnections(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_fetcher->OpenConnections(), 0, 3000);
        fetch(1, 2);
        QCOMPARE(outcomes(2).size(), 2);
        QCOMPARE(m_server->connections, 2);
    }

    void handlesOnlyPlainAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handled");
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
