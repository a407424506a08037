/*
 * Accepts connections on a loopback port the system picks and buffers each socket's bytes. The
 * bytes are split into requests at the blank line after the headers and the Content-Length of the
 * body. Each complete request is recorded in m_requests, passed to the handler and answered on the
 * same socket. The answer has a status line, the content type, the handler's headers and a
 * Content-Length. Several requests on one connection are answered in the order they came, and a
 * socket's buffer is dropped when it disconnects.
 */
#include "cannedhttpserver.h"

#include <QTcpSocket>

QByteArray CannedHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

CannedHttpServer::CannedHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CannedHttpServer::onNewConnection);
    // Until setHandler is called, every request gets a 200 answer with an empty text/xml body.
    m_handler = [](const Request &) { return Response(); };
}

bool CannedHttpServer::start()
{
    // Port 0 lets the system choose; port() and baseUrl give it once listening.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString CannedHttpServer::baseUrl() const
{
    return QString("http://127.0.0.1:%1").arg(port());
}

void CannedHttpServer::onNewConnection()
{
    // Takes every pending connection, since one signal can stand for several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void CannedHttpServer::onReadyRead(QTcpSocket *socket)
{
    // The buffer outlives each read, so a request split across reads completes later.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Loops so that several requests arriving in one read are each answered.
    for (;;) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // For example, "GET /a?b=1 HTTP/1.1" gives method "GET", target "/a?b=1", path "/a" and
        // query "b=1".
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        const int q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
        // Without a Content-Length header the body is taken to be empty.
        int length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon);
            QByteArray value = line.mid(colon + 1);
            if (value.startsWith(' '))
                value.remove(0, 1);
            request.headers.append({ name, value });
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.trimmed().toInt();
        }
        // Waits for the whole body; the 4 skips the blank line that ends the headers.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        request.raw = buffer.left(end + 4 + length);
        // Removing the consumed bytes leaves the next request at the buffer's start.
        buffer.remove(0, end + 4 + length);
        m_requests.append(request);

        const Response response = m_handler(request);
        // The reason phrase is always "X"; only the status number comes from the response.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
        out += "Content-Type: " + response.contentType + "\r\n";
        for (const auto &header : response.headers)
            out += header.first + ": " + header.second + "\r\n";
        // Content-Length is always computed from the body and written last, after the handler's
        // headers.
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        out += response.body;
        socket->write(out);
    }
}
