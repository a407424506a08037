#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A plain-HTTP server on 127.0.0.1 for the API client's unit tests: it keeps every request
// exactly as received and answers each with what the test's handler returns.
class CannedHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray raw; // request line, headers and body, byte for byte
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray path;
        QByteArray query;
        QList<QPair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml";
        QList<QPair<QByteArray, QByteArray>> headers; // sent after the content type
    };
    using Handler = std::function<Response(const Request &)>;

    explicit CannedHttpServer(QObject *parent = nullptr);
    bool start();
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QList<Request> requests() const { return m_requests; }
    void clear() { m_requests.clear(); }
    // Connections accepted so far.
    int connections() const { return m_connections; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_connections = 0;
};
