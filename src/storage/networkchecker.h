#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

#include <functional>

// Tells the capture path whether the network is up and whether the service's host name
// resolved. Look-ups run asynchronously; their answer arrives on the event loop. A change of
// the network's state is told by OnlineChanged; for a service on this machine there is none,
// and the network is not watched at all.
class NetworkChecker : public QObject
{
    Q_OBJECT

public:
    NetworkChecker(QObject *parent, QString host, int value);
    ~NetworkChecker() override;

    // The host name of "/service/ApiUrl".
    static QString ServiceHost();

    void SetHost(QString host);
    // Whether the network is up (always for a service on this machine), as the shared network
    // watcher last saw it.
    bool IsOnline();
    // Whether OnlineChanged tells every change of IsOnline (not while a test replaces it).
    bool SignalsChanges() const;
    // Replaces the answer of IsOnline for every checker (tests).
    using OnlineTest = std::function<bool()>;
    static void SetOnlineTest(OnlineTest test);
    void LookupHost(QString host);
    bool IsReachable() const { return m_reachable; }

signals:
    void HostLookupFinished(bool reachable);
    void OnlineChanged(bool online);

public slots:
    void hostLookupResult(QHostInfo host);

private:
    bool HostIsLocal() const;
    void FollowNetwork();
    void Finish(const QHostInfo &host);

    QString m_hostUrl;
    int m_value;
    bool m_following = false; // connected to the network watcher
    bool m_reachable = true;
    QHostInfo m_hostInfo;
    int m_lookupId = -1;
    int m_lookupSerial = 0; // of the latest LookupHost
};
