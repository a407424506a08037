#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
class QNetworkConfigurationManager;
QT_WARNING_POP

// Tells the capture path whether the network is up and whether the service's host name
// resolved. Look-ups run asynchronously; their answer arrives on the event loop. A change of
// the network's state is told by OnlineChanged; for a service on this machine there is none,
// and no network configuration manager (with its bearer thread) is started at all.
class NetworkChecker : public QObject
{
    Q_OBJECT

public:
    NetworkChecker(QObject *parent, QString host, int value);
    ~NetworkChecker() override;

    // The host name of "/service/ApiUrl".
    static QString ServiceHost();

    void SetHost(QString host);
    // Whether the network is up (always for a service on this machine); a fresh answer each
    // call, from a manager that lives as long as the checker.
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

    QString m_hostUrl;
    int m_value;
    std::unique_ptr<QNetworkConfigurationManager> m_manager;
    bool m_reachable = true;
    QHostInfo m_hostInfo;
    int m_lookupId = -1;
};
