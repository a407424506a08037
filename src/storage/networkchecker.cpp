#include "networkchecker.h"

#include "networkwatcher.h"
#include "settingsprovider.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcStorage)

NetworkChecker::NetworkChecker(QObject *parent, QString host, int value)
    : QObject(parent)
    , m_value(value)
{
    SetHost(host);
}

NetworkChecker::~NetworkChecker()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

namespace {

NetworkChecker::OnlineTest &OnlineTestOverride()
{
    static NetworkChecker::OnlineTest test;
    return test;
}

} // namespace

void NetworkChecker::SetOnlineTest(OnlineTest test)
{
    OnlineTestOverride() = std::move(test);
}

bool NetworkChecker::SignalsChanges() const
{
    return !OnlineTestOverride();
}

// A service on this machine is reachable without any network interface being up.
bool NetworkChecker::HostIsLocal() const
{
    const QString host = QUrl(m_hostUrl).host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

void NetworkChecker::FollowNetwork()
{
    if (m_following || HostIsLocal())
        return;
    m_following = true;
    connect(NetworkWatcher::Shared(), &NetworkWatcher::OnlineChanged, this, [this](bool online) {
        // A service on this machine stays reachable whatever the interfaces do.
        if (!HostIsLocal() && SignalsChanges())
            emit OnlineChanged(online);
    });
}

bool NetworkChecker::IsOnline()
{
    if (OnlineTestOverride())
        return OnlineTestOverride()();
    if (HostIsLocal())
        return true;
    FollowNetwork();
    return NetworkWatcher::Shared()->IsOnline();
}

QString NetworkChecker::ServiceHost()
{
    return QUrl(SettingsProvider::Instance()->GetServiceSettings().apiUrl).host();
}

void NetworkChecker::SetHost(QString host)
{
    if (host.isEmpty())
        return;
    // A move between a local and a remote host can change the answer.
    const bool followed = SignalsChanges() && !m_hostUrl.isEmpty();
    const bool before = followed && IsOnline();
    m_hostUrl = QStringLiteral("http://") + host;
    FollowNetwork();
    if (followed && IsOnline() != before)
        emit OnlineChanged(!before);
}

void NetworkChecker::LookupHost(QString host)
{
    // Only the latest look-up decides.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    const int serial = ++m_lookupSerial;
    // An address is its own answer: no look-up thread, no name service asked for its name.
    QHostAddress address;
    if (address.setAddress(host)) {
        QHostInfo info;
        info.setHostName(host);
        info.setAddresses({ address });
        QMetaObject::invokeMethod(
            this,
            [this, serial, info] {
                if (serial == m_lookupSerial)
                    Finish(info);
            },
            Qt::QueuedConnection);
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, SLOT(hostLookupResult(QHostInfo)));
}

void NetworkChecker::hostLookupResult(QHostInfo host)
{
    if (host.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    Finish(host);
}

void NetworkChecker::Finish(const QHostInfo &host)
{
    m_hostInfo = host;
    m_reachable = host.error() == QHostInfo::NoError;
    if (!m_reachable)
        qCDebug(lcStorage) << "host look-up failed:" << host.hostName() << host.errorString();
    emit HostLookupFinished(m_reachable);
}
