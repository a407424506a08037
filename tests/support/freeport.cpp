/*
 * Picks a free local port and polls a port until a localhost connection succeeds.
 */
#include "freeport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kwtest {

quint16 FreePort()
{
    QTcpServer server;
    // Port 0 lets the system choose; 0 is returned when listening fails.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

bool WaitForPort(quint16 port, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200))
            return true;
        // A refused connection returns at once, so this pause keeps the loop from spinning.
        QThread::msleep(50);
    }
    return false;
}

} // namespace kwtest
