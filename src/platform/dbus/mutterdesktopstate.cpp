#include "mutterdesktopstate.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <climits>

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
    m_bus.connect(IdleService, IdlePath, IdleService, QStringLiteral("WatchFired"), this,
        SLOT(OnWatchFired(uint)));
    Ask();
}

MutterDesktopState::~MutterDesktopState()
{
    m_bus.disconnect(IdleService, IdlePath, IdleService, QStringLiteral("WatchFired"), this,
        SLOT(OnWatchFired(uint)));
    RemoveWatch(m_idleWatch);
    RemoveWatch(m_activeWatch);
}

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

bool MutterDesktopState::SignalsChanges() const
{
    return m_watching && (!m_lockState || m_lockState->SignalsLockChanges());
}

void MutterDesktopState::WatchIdleLimit(qint64 limitMs)
{
    if (limitMs <= 0 || limitMs == m_limitMs)
        return;
    const bool wasWatching = m_watching;
    RemoveWatch(m_idleWatch);
    RemoveWatch(m_activeWatch);
    m_watching = false;
    m_idle = false;
    m_limitMs = limitMs;
    ++m_generation;
    if (wasWatching)
        NotifyChanged(); // asked on the timer until the new watch is in place
    Call(QStringLiteral("AddIdleWatch"), { QVariant::fromValue(qulonglong(limitMs)) },
        [this](const QDBusMessage &answer) {
            if (answer.type() == QDBusMessage::ErrorMessage || answer.arguments().isEmpty()) {
                qCInfo(lcMutter) << "no idle watch, the idle time is asked on a timer:"
                                 << answer.errorMessage();
                return;
            }
            m_idleWatch = answer.arguments().constFirst().toUInt();
            m_watching = true;
            NotifyChanged();
            // Where the idle time stands now; the watch tells only the next crossing.
            Ask();
        });
}

void MutterDesktopState::OnWatchFired(uint id)
{
    if (id == 0)
        return;
    if (id == m_idleWatch && m_watching && !m_idle) {
        m_idleMs = m_limitMs;
        m_answered.start();
        EnterIdle();
    } else if (id == m_activeWatch) {
        m_activeWatch = 0; // the monitor drops a user-active watch once it fired
        m_idleMs = 0;
        m_answered.start();
        LeaveIdle();
    }
}

void MutterDesktopState::EnterIdle()
{
    m_idle = true;
    NotifyChanged();
    Call(QStringLiteral("AddUserActiveWatch"), {}, [this](const QDBusMessage &answer) {
        if (answer.type() == QDBusMessage::ErrorMessage || answer.arguments().isEmpty()) {
            qCWarning(lcMutter) << "no user-active watch, the idle time is asked on a timer:"
                                << answer.errorMessage();
            RemoveWatch(m_idleWatch);
            m_watching = false;
            m_idle = false;
            NotifyChanged();
            return;
        }
        m_activeWatch = answer.arguments().constFirst().toUInt();
        if (!m_idle) // input came while it was being set up
            RemoveWatch(m_activeWatch);
        else
            Ask(); // input just before the watch was in place
    });
}

void MutterDesktopState::LeaveIdle()
{
    RemoveWatch(m_activeWatch);
    m_idle = false;
    NotifyChanged();
}

void MutterDesktopState::OnIdleTime(qint64 idleMs)
{
    m_idleMs = idleMs;
    m_answered.start();
    if (!m_watching)
        return;
    if (!m_idle && idleMs >= m_limitMs)
        EnterIdle();
    else if (m_idle && m_activeWatch != 0 && idleMs < m_limitMs)
        LeaveIdle();
}

void MutterDesktopState::RemoveWatch(uint &id)
{
    if (id == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        IdleService, IdlePath, IdleService, QStringLiteral("RemoveWatch"));
    call << id;
    m_bus.call(call, QDBus::NoBlock);
    id = 0;
}

void MutterDesktopState::Call(
    const QString &method, const QVariantList &args, std::function<void(const QDBusMessage &)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(IdleService, IdlePath, IdleService, method);
    call.setArguments(args);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), &m_calls);
    const int generation = m_generation;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls,
        [this, generation, done](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusMessage answer = w->reply();
            if (generation != m_generation) {
                // A watch made for a former limit is not wanted.
                if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
                    uint stale = answer.arguments().constFirst().toUInt();
                    RemoveWatch(stale);
                }
                return;
            }
            done(answer);
        });
}

qint64 MutterDesktopState::IdleMs()
{
    if (!m_watching && !m_pending && (!m_answered.isValid() || m_answered.elapsed() >= m_refreshMs))
        Ask();
    if (m_idleMs < 0 || !m_answered.isValid())
        return -1;
    const qint64 idle = m_idleMs + m_answered.elapsed();
    if (!m_watching)
        return idle;
    // The watches say on which side of the limit it is.
    return m_idle ? qMax(idle, m_limitMs) : qMin(idle, m_limitMs - 1);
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
            OnIdleTime(qint64(qMin<qulonglong>(reply.value(), qulonglong(LLONG_MAX / 2))));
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
