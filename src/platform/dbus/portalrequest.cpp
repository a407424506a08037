#include "portalrequest.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <atomic>

Q_LOGGING_CATEGORY(lcPortal, "kw.platform.portal")

namespace {

const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The path the portal gives the request of `token` made by this connection.
QString PredictedPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

const QString PortalRequest::Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::Path = QStringLiteral("/org/freedesktop/portal/desktop");

bool PortalRequest::HasInterface(const QDBusConnection &bus, const QString &interface)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({ interface, QStringLiteral("version") });
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 5000);
    return reply.isValid();
}

PortalRequest::PortalRequest(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    static std::atomic<unsigned> counter { 0 };
    m_token = QStringLiteral("kw%1_%2").arg(++counter).arg(
        QRandomGenerator::global()->generate() & 0xffffff);
}

PortalRequest::~PortalRequest()
{
    Unsubscribe();
}

void PortalRequest::Send(const QString &interface, const QString &method, QVariantList arguments)
{
    if (arguments.isEmpty() || arguments.last().userType() != QMetaType::QVariantMap) {
        m_done = true;
        emit Failed(QStringLiteral("%1 needs an options argument").arg(method));
        return;
    }
    QVariantMap options = arguments.last().toMap();
    options.insert(QStringLiteral("handle_token"), m_token);
    arguments.last() = options;
    Subscribe(PredictedPath(m_bus, m_token));

    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, interface, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, method](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *finished;
            if (m_done)
                return;
            if (reply.isError()) {
                m_done = true;
                Unsubscribe();
                emit Failed(QStringLiteral("%1: %2").arg(method, reply.error().message()));
                return;
            }
            // Older portals choose the path themselves.
            const QString handle = reply.value().path();
            if (handle != m_handle) {
                Unsubscribe();
                Subscribe(handle);
            }
        });
}

void PortalRequest::Close()
{
    if (m_done || m_handle.isEmpty())
        return;
    m_done = true;
    m_bus.asyncCall(QDBusMessage::createMethodCall(
        Service, m_handle, RequestInterface, QStringLiteral("Close")));
    Unsubscribe();
}

void PortalRequest::OnResponse(uint response, const QVariantMap &results)
{
    if (m_done)
        return;
    m_done = true;
    Unsubscribe();
    emit Finished(response, results);
}

void PortalRequest::Subscribe(const QString &path)
{
    m_handle = path;
    if (!m_bus.connect(Service, path, RequestInterface, QStringLiteral("Response"), this,
            SLOT(OnResponse(uint, QVariantMap))))
        qCWarning(lcPortal) << "cannot listen to the portal's answer at" << path;
}

void PortalRequest::Unsubscribe()
{
    if (m_handle.isEmpty())
        return;
    m_bus.disconnect(Service, m_handle, RequestInterface, QStringLiteral("Response"), this,
        SLOT(OnResponse(uint, QVariantMap)));
    m_handle.clear();
}
