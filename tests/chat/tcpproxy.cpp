/*
 * A loopback relay that stands between the chat client and a server so a test can drop the
 * connection on purpose. Each accepted socket gets a child socket to the target port, and signals
 * copy bytes both ways and pass a disconnect on from either side. Pairs are held through QPointer,
 * so sockets that are already deleted show up as null in connectionCount and cutAll.
 */
#include "tcpproxy.h"

TcpProxy::TcpProxy(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpProxy::accept);
}

void TcpProxy::accept()
{
    // Takes every pending connection, not just one, because a single newConnection signal can
    // stand for several queued clients.
    while (QTcpSocket *in = m_server.nextPendingConnection()) {
        // The outgoing socket is a child of the incoming one, so deleting the incoming socket also
        // deletes its partner.
        auto *out = new QTcpSocket(in);
        out->connectToHost(QHostAddress::LocalHost, m_targetPort);
        connect(in, &QTcpSocket::readyRead, out, [in, out] {
            // Bytes that arrive before the target answers stay buffered in the incoming socket and
            // are sent by the connected handler below.
            if (out->state() == QAbstractSocket::ConnectedState)
                out->write(in->readAll());
        });
        connect(out, &QTcpSocket::connected, in, [in, out] { out->write(in->readAll()); });
        connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
        connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
        connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
        // Only the incoming socket is scheduled for deletion; the outgoing one goes with it as its
        // child.
        connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
        m_pairs.append(qMakePair(QPointer<QTcpSocket>(in), QPointer<QTcpSocket>(out)));
    }
}

int TcpProxy::connectionCount() const
{
    int count = 0;
    for (const auto &pair : m_pairs)
        if (pair.first && pair.first->state() == QAbstractSocket::ConnectedState)
            ++count;
    return count;
}

void TcpProxy::cutAll()
{
    for (const auto &pair : qAsConst(m_pairs)) {
        if (pair.second)
            pair.second->abort();
        if (pair.first)
            pair.first->abort();
    }
    // The list is cleared, so later counts ignore these pairs even if their sockets are not yet
    // deleted.
    m_pairs.clear();
}
