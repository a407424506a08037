#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback TCP forwarder in front of a server, whose connections a test can cut.
class TcpProxy : public QObject
{
    Q_OBJECT

public:
    TcpProxy(quint16 targetPort, QObject *parent = nullptr);
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    int connectionCount() const;
    // Closes every forwarded connection, as a dropped network would.
    void cutAll();

private:
    void accept();

    quint16 m_targetPort;
    QTcpServer m_server;
    QList<QPair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
};
