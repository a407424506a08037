#include "dbussessionlock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace {

constexpr int CallTimeoutMs = 5000;
const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString SessionPathPrefix = QStringLiteral("/org/freedesktop/login1/session/");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// logind's object path of a session id: characters other than letters and digits (and a
// leading digit) become "_" and two hex digits.
QString SessionPath(const QString &id)
{
    QString path = SessionPathPrefix;
    const QByteArray bytes = id.toUtf8();
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || (digit && i > 0))
            path += QLatin1Char(c);
        else
            path += QStringLiteral("_%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return path;
}

QDBusMessage PropertyGet(const QString &path, const QString &property)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(LogindService, path, PropertiesInterface, "Get");
    call << SessionInterface << property;
    return call;
}

} // namespace

DBusSessionLock::DBusSessionLock(
    const QDBusConnection &sessionBus, const QDBusConnection &systemBus)
    : m_sessionBus(sessionBus)
    , m_systemBus(systemBus)
{
    if (!m_sessionBus.isConnected()) {
        AskLogind();
        return;
    }
    m_owner = new QDBusServiceWatcher(
        ScreenSaverService, m_sessionBus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_owner, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { AskScreenSaver(); });
    m_sessionBus.connect(ScreenSaverService, ScreenSaverPath, ScreenSaverService, "ActiveChanged",
        this, SLOT(OnActiveChanged(bool)));
    AskScreenSaver();
}

void DBusSessionLock::Watch(
    const QDBusPendingCall &call, std::function<void(const QDBusPendingCall &)> done)
{
    const int question = ++m_question;
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, question, done](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            if (question == m_question)
                done(*finished);
        });
}

void DBusSessionLock::AskScreenSaver()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        ScreenSaverService, ScreenSaverPath, ScreenSaverService, "GetActive");
    // Asking must not start a screen saver that is not running.
    call.setAutoStartService(false);
    Watch(m_sessionBus.asyncCall(call, CallTimeoutMs), [this](const QDBusPendingCall &call) {
        const QDBusPendingReply<bool> reply = call;
        if (reply.isValid())
            SetAnswer(Source::ScreenSaver, reply.value());
        else
            AskLogind();
    });
}

void DBusSessionLock::AskLogind()
{
    if (!m_systemBus.isConnected()) {
        SetAnswer(Source::None, false);
        return;
    }
    const QString autoPath = SessionPathPrefix + QStringLiteral("auto");
    Watch(m_systemBus.asyncCall(PropertyGet(autoPath, "LockedHint"), CallTimeoutMs),
        [this, autoPath](const QDBusPendingCall &call) {
            const QDBusPendingReply<QDBusVariant> reply = call;
            if (!reply.isValid()) {
                SetAnswer(Source::None, false);
                return;
            }
            SetAnswer(Source::Logind, reply.value().variant().toBool());
            // "auto" names the caller's session; its signals come from the session's own path.
            Watch(m_systemBus.asyncCall(PropertyGet(autoPath, "Id"), CallTimeoutMs),
                [this, autoPath](const QDBusPendingCall &call) {
                    const QDBusPendingReply<QDBusVariant> id = call;
                    const QString name = id.isValid() ? id.value().variant().toString() : QString();
                    FollowLogind(name.isEmpty() ? autoPath : SessionPath(name));
                });
        });
}

void DBusSessionLock::FollowLogind(const QString &path)
{
    if (path == m_logindPath)
        return;
    const char *slot = SLOT(OnSessionPropertiesChanged(QString, QVariantMap, QStringList));
    if (!m_logindPath.isEmpty())
        m_systemBus.disconnect(
            LogindService, m_logindPath, PropertiesInterface, "PropertiesChanged", this, slot);
    m_logindPath = path;
    if (!m_systemBus.connect(
            LogindService, path, PropertiesInterface, "PropertiesChanged", this, slot))
        qCInfo(lcPlatform) << "Cannot follow the session lock of" << path;
}

void DBusSessionLock::OnActiveChanged(bool active)
{
    ++m_question; // the signal is newer than any answer on the way
    SetAnswer(Source::ScreenSaver, active);
}

void DBusSessionLock::OnSessionPropertiesChanged(
    const QString &interface, const QVariantMap &changed, const QStringList &invalidated)
{
    // The screen saver service, while it answers, comes first.
    if (interface != SessionInterface || m_source == Source::ScreenSaver)
        return;
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint != changed.constEnd())
        SetAnswer(Source::Logind, hint->toBool());
    else if (invalidated.contains(QStringLiteral("LockedHint")))
        AskLogind();
}

void DBusSessionLock::SetAnswer(Source source, bool locked)
{
    m_source = source;
    if (locked == m_locked)
        return;
    qCDebug(lcPlatform) << "Session locked:" << locked;
    m_locked = locked;
    if (m_changed)
        m_changed();
}
