#include "mutterdesktopstate.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMutter, "kw.platform.mutter")

namespace {

const QString IdleService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString IdlePath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

} // namespace

MutterDesktopState::MutterDesktopState(
    std::unique_ptr<DesktopState> lockState, const QDBusConnection &bus, int refreshMs)
    : m_lockState(std::move(lockState))
    , m_bus(bus)
    , m_refreshMs(refreshMs)
{
    if (m_lockState)
        QObject::connect(m_lockState->Notifier(), &DesktopStateNotifier::Changed, &m_calls,
            [this] { NotifyChanged(); });
    Ask();
}

MutterDesktopState::~MutterDesktopState() = default;

bool MutterDesktopState::IsAvailable(const QDBusConnection &bus)
{
    return bus.isConnected() && bus.interface()->isServiceRegistered(IdleService).value();
}

std::unique_ptr<DesktopState> MutterDesktopState::CreateIfAvailable(
    std::unique_ptr<DesktopState> lockState, const QDBusConnection &bus)
{
    if (!IsAvailable(bus))
        return nullptr;
    return std::make_unique<MutterDesktopState>(std::move(lockState), bus);
}

qint64 MutterDesktopState::IdleMs()
{
    if (!m_pending && (!m_answered.isValid() || m_answered.elapsed() >= m_refreshMs))
        Ask();
    if (m_idleMs < 0 || !m_answered.isValid())
        return -1;
    return m_idleMs + m_answered.elapsed();
}

void MutterDesktopState::Ask()
{
    m_pending = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        IdleService, IdlePath, IdleService, QStringLiteral("GetIdletime"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), &m_calls);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &m_calls, [this](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            m_pending = false;
            const QDBusPendingReply<qulonglong> reply = *w;
            if (reply.isError()) {
                if (!m_warned)
                    qCWarning(lcMutter) << "idle time is unknown:" << reply.error().message();
                m_warned = true;
                m_idleMs = -1;
                m_answered.start(); // asked again after the refresh time
                return;
            }
            m_warned = false;
            m_idleMs = qint64(qMin<qulonglong>(reply.value(), qulonglong(LLONG_MAX / 2)));
            m_answered.start();
        });
}

bool MutterDesktopState::IsLocked()
{
    return m_lockState && m_lockState->IsLocked();
}

bool MutterDesktopState::IsScreenSaverRunning()
{
    return m_lockState && m_lockState->IsScreenSaverRunning();
}

QString MutterDesktopState::ForegroundWindowTitle()
{
    return QString();
}
