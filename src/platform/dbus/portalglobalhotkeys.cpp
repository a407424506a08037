#include "portalglobalhotkeys.h"

#include "portalrequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>

// One shortcut as the portal takes it: an id and its properties.
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(PortalShortcut)

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace {

const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");

struct KeyName
{
    int key;
    const char *name;
};

// Key names of the desktop's keyboard layer; letters, digits and function keys are computed.
const KeyName NamedKeys[] = {
    { Qt::Key_Space, "space" },
    { Qt::Key_Asterisk, "KP_Multiply" },
    { Qt::Key_Plus, "KP_Add" },
    { Qt::Key_Comma, "KP_Separator" },
    { Qt::Key_Minus, "KP_Subtract" },
    { Qt::Key_Slash, "KP_Divide" },
    { Qt::Key_Escape, "Escape" },
    { Qt::Key_Tab, "Tab" },
    { Qt::Key_Backtab, "Tab" },
    { Qt::Key_Backspace, "BackSpace" },
    { Qt::Key_Return, "Return" },
    { Qt::Key_Enter, "KP_Enter" },
    { Qt::Key_Insert, "Insert" },
    { Qt::Key_Delete, "Delete" },
    { Qt::Key_Pause, "Pause" },
    { Qt::Key_Print, "Print" },
    { Qt::Key_Clear, "Clear" },
    { Qt::Key_Home, "Home" },
    { Qt::Key_End, "End" },
    { Qt::Key_Left, "Left" },
    { Qt::Key_Up, "Up" },
    { Qt::Key_Right, "Right" },
    { Qt::Key_Down, "Down" },
    { Qt::Key_PageUp, "Page_Up" },
    { Qt::Key_PageDown, "Page_Down" },
    { Qt::Key_VolumeDown, "XF86AudioLowerVolume" },
    { Qt::Key_VolumeMute, "XF86AudioMute" },
    { Qt::Key_VolumeUp, "XF86AudioRaiseVolume" },
    { Qt::Key_MediaPlay, "XF86AudioPlay" },
    { Qt::Key_MediaStop, "XF86AudioStop" },
    { Qt::Key_MediaPrevious, "XF86AudioPrev" },
    { Qt::Key_MediaNext, "XF86AudioNext" },
};

QString KeyText(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 'a'));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(key));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    for (const KeyName &named : NamedKeys) {
        if (named.key == key)
            return QString::fromLatin1(named.name);
    }
    return QString();
}

// The session handle of an answer: a string, or an object path in some portals.
QString SessionHandle(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalGlobalHotKeys::PortalGlobalHotKeys(const QDBusConnection &bus)
    : m_bus(bus)
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    m_bindLater.setSingleShot(true);
    m_bindLater.setInterval(0);
    connect(&m_bindLater, &QTimer::timeout, this, &PortalGlobalHotKeys::Bind);
    m_bus.connect(PortalRequest::Service, PortalRequest::Path, ShortcutsInterface,
        QStringLiteral("Activated"), this,
        SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalGlobalHotKeys::~PortalGlobalHotKeys()
{
    m_bus.disconnect(PortalRequest::Service, PortalRequest::Path, ShortcutsInterface,
        QStringLiteral("Activated"), this,
        SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    CloseSession();
}

bool PortalGlobalHotKeys::IsAvailable(const QDBusConnection &bus)
{
    return PortalRequest::HasInterface(bus, ShortcutsInterface);
}

std::unique_ptr<GlobalHotKeys> PortalGlobalHotKeys::CreateIfAvailable(const QDBusConnection &bus)
{
    if (!IsAvailable(bus))
        return nullptr;
    return std::make_unique<PortalGlobalHotKeys>(bus);
}

quint32 PortalGlobalHotKeys::NativeKey(int key) const
{
    return KeyText(key).isEmpty() ? 0 : quint32(key);
}

QString PortalGlobalHotKeys::Trigger(quint32 nativeKey, quint32 nativeModifiers)
{
    const QString key = KeyText(int(nativeKey));
    if (key.isEmpty())
        return key;
    QString trigger;
    if (nativeModifiers & ModControl)
        trigger += QLatin1String("CTRL+");
    if (nativeModifiers & ModAlt)
        trigger += QLatin1String("ALT+");
    if (nativeModifiers & ModShift)
        trigger += QLatin1String("SHIFT+");
    if (nativeModifiers & ModMeta)
        trigger += QLatin1String("LOGO+");
    return trigger + key;
}

QString PortalGlobalHotKeys::ShortcutId(quint32 nativeKey, quint32 nativeModifiers)
{
    return QStringLiteral("hotkey-%1-%2").arg(nativeKey).arg(nativeModifiers);
}

GlobalHotKeys::Grab PortalGlobalHotKeys::Register(quint32 nativeKey, quint32 nativeModifiers)
{
    if (Trigger(nativeKey, nativeModifiers).isEmpty())
        return Grab::Unsupported;
    if (m_failed)
        return Grab::Unsupported;
    m_shortcuts.insert(ShortcutId(nativeKey, nativeModifiers), { nativeKey, nativeModifiers });
    m_bound = false;
    m_bindLater.start();
    return Grab::Registered;
}

void PortalGlobalHotKeys::Unregister(quint32 nativeKey, quint32 nativeModifiers)
{
    if (m_shortcuts.remove(ShortcutId(nativeKey, nativeModifiers)) == 0)
        return;
    m_bound = false;
    m_bindLater.start();
}

void PortalGlobalHotKeys::SetRefused(bool refused)
{
    if (m_refused == refused)
        return;
    m_refused = refused;
    emit GrabsKeysChanged();
}

void PortalGlobalHotKeys::CreateSession()
{
    m_creating = true;
    auto *request = new PortalRequest(m_bus, this);
    connect(request, &PortalRequest::Finished, this,
        [this, request](uint response, const QVariantMap &results) {
            request->deleteLater();
            m_creating = false;
            m_session = SessionHandle(results.value(QStringLiteral("session_handle")));
            if (response != PortalRequest::Success || m_session.isEmpty()) {
                qCWarning(lcPortal) << "hot keys are unavailable: the desktop refused a global "
                                       "shortcuts session ("
                                    << response << ")";
                m_session.clear();
                m_failed = true;
                emit GrabsKeysChanged();
                emit BindingFinished(false);
                return;
            }
            Bind();
        });
    connect(request, &PortalRequest::Failed, this, [this, request](const QString &error) {
        request->deleteLater();
        m_creating = false;
        m_failed = true;
        qCWarning(lcPortal) << "hot keys are unavailable:" << error;
        emit GrabsKeysChanged();
        emit BindingFinished(false);
    });
    static int sessions = 0;
    request->Send(ShortcutsInterface, QStringLiteral("CreateSession"),
        { QVariantMap { { QStringLiteral("session_handle_token"),
            QStringLiteral("kw_hotkeys%1").arg(++sessions) } } });
}

void PortalGlobalHotKeys::Bind()
{
    if (m_failed || m_creating)
        return;
    if (m_session.isEmpty()) {
        if (!m_shortcuts.isEmpty())
            CreateSession();
        return;
    }
    if (m_binding) {
        m_bindLater.start(); // again once the current pass is answered
        return;
    }
    QList<PortalShortcut> shortcuts;
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        shortcuts.append({ it.key(),
            { { QStringLiteral("description"),
                  tr("Team Room hot key %1").arg(Trigger(it.value().first, it.value().second)) },
                { QStringLiteral("preferred_trigger"),
                    Trigger(it.value().first, it.value().second) } } });
    }
    m_binding = true;
    auto *request = new PortalRequest(m_bus, this);
    connect(request, &PortalRequest::Finished, this,
        [this, request](uint response, const QVariantMap &) {
            request->deleteLater();
            m_binding = false;
            const bool ok = response == PortalRequest::Success;
            if (!ok)
                qCWarning(lcPortal) << "the desktop did not bind the hot keys (" << response << ")";
            m_bound = ok && !m_bindLater.isActive();
            SetRefused(!ok);
            emit BindingFinished(ok);
        });
    connect(request, &PortalRequest::Failed, this, [this, request](const QString &error) {
        request->deleteLater();
        m_binding = false;
        qCWarning(lcPortal) << "the desktop did not bind the hot keys:" << error;
        SetRefused(true);
        emit BindingFinished(false);
    });
    request->Send(ShortcutsInterface, QStringLiteral("BindShortcuts"),
        { QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
            QString(), QVariantMap() });
}

void PortalGlobalHotKeys::CloseSession()
{
    if (m_session.isEmpty())
        return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(
        PortalRequest::Service, m_session, SessionInterface, QStringLiteral("Close")));
    m_session.clear();
}

void PortalGlobalHotKeys::OnActivated(
    const QDBusObjectPath &session, const QString &shortcutId, qulonglong, const QVariantMap &)
{
    if (session.path() != m_session || !m_shortcuts.contains(shortcutId))
        return;
    const QPair<quint32, quint32> combination = m_shortcuts.value(shortcutId);
    emit Activated(combination.first, combination.second);
}
