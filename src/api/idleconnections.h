#pragma once

#include <QObject>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// Watches the requests of a network manager. Once none has been in flight for the keep-alive
// time, the manager's kept connections are dropped and the allocator's free pages given back:
// by then the service has closed an idle connection anyway, and a closed one still held its
// socket buffers. A child of the manager; the manager's first request after that opens anew.
class IdleConnections : public QObject
{
    Q_OBJECT

public:
    // Used while the server names no keep-alive time of its own (as the picture fetcher does).
    static constexpr int KeepAliveMs = 10000;

    explicit IdleConnections(QNetworkAccessManager *manager);

    // The manager's watcher, made on first use.
    static IdleConnections *Of(QNetworkAccessManager *manager);

    // Counts the reply as in flight until it is destroyed.
    void Track(QNetworkReply *reply);
    int InFlight() const { return m_inFlight; }
    QTimer &IdleTimer() { return m_idle; }

signals:
    // The kept connections were dropped.
    void Released();

private:
    void Release();

    QNetworkAccessManager *m_manager;
    int m_inFlight = 0;
    QTimer m_idle;
};
