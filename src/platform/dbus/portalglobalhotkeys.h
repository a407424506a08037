#pragma once

#include "globalhotkeys.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QVariantMap>

// Hot keys through the desktop portal's global shortcuts: one session, in which every
// registered combination is bound as a shortcut of its own with the combination as the
// preferred trigger. The desktop may let the user confirm or change the triggers; a press is
// reported by the portal's Activated signal and comes out as Activated of the combination.
// Registering is answered at once and bound in the background; a refused binding is logged.
class PortalGlobalHotKeys : public GlobalHotKeys
{
    Q_OBJECT

public:
    explicit PortalGlobalHotKeys(const QDBusConnection &bus = QDBusConnection::sessionBus());
    ~PortalGlobalHotKeys() override;

    // The native key is the toolkit key itself.
    quint32 NativeKey(int key) const override;
    Grab Register(quint32 nativeKey, quint32 nativeModifiers) override;
    void Unregister(quint32 nativeKey, quint32 nativeModifiers) override;
    // False once the desktop refused the session or the last binding.
    bool GrabsKeys() const override { return !m_failed && !m_refused; }

    // The trigger text of a combination ("CTRL+ALT+m"); empty for a key without a name.
    static QString Trigger(quint32 nativeKey, quint32 nativeModifiers);
    // The shortcut id of a combination.
    static QString ShortcutId(quint32 nativeKey, quint32 nativeModifiers);

    // The bindings of the last answer are in place (false while one is under way).
    bool IsBound() const { return m_bound; }

    // The portal's global shortcuts are on this bus.
    static bool IsAvailable(const QDBusConnection &bus = QDBusConnection::sessionBus());
    // The portal's hot keys; nullptr when the session has no such portal.
    static std::unique_ptr<GlobalHotKeys> CreateIfAvailable(
        const QDBusConnection &bus = QDBusConnection::sessionBus());

signals:
    // A binding pass ended; `ok` false when the portal refused or failed.
    void BindingFinished(bool ok);

private slots:
    void OnActivated(const QDBusObjectPath &session, const QString &shortcutId,
        qulonglong timestamp, const QVariantMap &options);

private:
    void CreateSession();
    void Bind();
    void CloseSession();
    void SetRefused(bool refused);

    QDBusConnection m_bus;
    QString m_session;
    bool m_creating = false;
    bool m_binding = false;
    bool m_bound = false;
    bool m_failed = false; // no session could be made; not tried again
    bool m_refused = false; // the last binding was refused
    QTimer m_bindLater;
    QHash<QString, QPair<quint32, quint32>> m_shortcuts; // id -> combination
};
