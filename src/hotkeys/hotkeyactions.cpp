/*
 * Gives each action id its own MyShortcut named by the id's decimal text, and turns that name back
 * into the id when the shortcut fires, emitting it as ShortcutActivated. Key texts come from the
 * settings slot that SettingIndex maps each id to. SetShortcut records for each id whether another
 * program holds the key, and RegisterFromSettings signals RegistrationChanged once after a whole
 * pass.
 */
#include "hotkeyactions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHotKeyActions, "kw.hotkeys")

HotKeyActions::HotKeyActions(QObject *parent)
    : QObject(parent)
{
    for (int id = 0; id < ShortcutCount; ++id) {
        m_shortcuts[id] = std::make_unique<MyShortcut>(QString(), QString::number(id));
        connect(m_shortcuts[id].get(), &MyShortcut::shortcutActivated, this,
            &HotKeyActions::OnShortcutActivated);
    }
}

HotKeyActions::~HotKeyActions() = default;

int HotKeyActions::SettingIndex(int id)
{
    static const int keys[ActionCount]
        = { SettingsProvider::HotKeyOpenTeamRoom, SettingsProvider::HotKeyOpenPreferences,
              SettingsProvider::HotKeyOpenMemo, SettingsProvider::HotKeyStopTrackingTime,
              SettingsProvider::HotKeyStartTrackingTime, SettingsProvider::HotKeyLastSnapshot,
              SettingsProvider::HotKeySnapAllDesktop, SettingsProvider::HotKeySnap1Display,
              SettingsProvider::HotKeySnap2Display, SettingsProvider::HotKeySnap3Display };
    // Ids outside 0 to 9, 10 among them, get -1.
    return id >= 0 && id < ActionCount ? keys[id] : -1;
}

QString HotKeyActions::KeyName(const QString &keyText)
{
    if (keyText.endsWith(QLatin1String("++")))
        return QStringLiteral("+");
    // lastIndexOf gives -1 when there is no "+", so "Q" stays "Q"; "Ctrl+Alt+M" gives "M", and
    // "Ctrl+" gives an empty name.
    return keyText.mid(keyText.lastIndexOf(QLatin1Char('+')) + 1);
}

bool HotKeyActions::SetShortcut(int id, const QString &keyText)
{
    if (id < 0 || id >= ShortcutCount)
        return false;
    MyShortcut &shortcut = *m_shortcuts[id];
    m_unavailable[id] = false;
    // A text with no key after its last "+" is treated like an empty one: the old key is released
    // and nothing is registered.
    if (keyText.isEmpty() || KeyName(keyText).isEmpty()) {
        shortcut.SetShortcut(QString());
        return false;
    }
    shortcut.SetName(QString::asprintf("%d", id));
    const bool registered = shortcut.SetShortcut(keyText);
    if (shortcut.LastGrab() == GlobalHotKeys::Grab::InUse) {
        m_unavailable[id] = true;
        qCWarning(lcHotKeyActions)
            << "hot key" << keyText << "for action" << id << "is in use by another program";
    } else if (!registered) {
        qCInfo(lcHotKeyActions) << "hot key" << keyText << "for action" << id
                                << "cannot be registered on this desktop";
    }
    return registered;
}

bool HotKeyActions::RegisterFromSettings()
{
    return RegisterFromSettings(SettingsProvider::Instance()->GetSettings());
}

bool HotKeyActions::RegisterFromSettings(const SettingsProvider::SETTINGS &settings)
{
    bool any = false;
    for (int id = 0; id < ActionCount; ++id)
        any = SetShortcut(id, settings.hotKeys[SettingIndex(id)]) || any;
    emit RegistrationChanged();
    return any;
}

bool HotKeyActions::IsUnavailable(int id) const
{
    return id >= 0 && id < ShortcutCount && m_unavailable[id];
}

QString HotKeyActions::KeyText(int id) const
{
    return id >= 0 && id < ShortcutCount ? m_shortcuts[id]->KeyText() : QString();
}

void HotKeyActions::OnShortcutActivated(const QString &name)
{
    bool ok = false;
    // A name that is not a decimal number emits nothing.
    const int id = name.toInt(&ok, 10);
    if (ok)
        emit ShortcutActivated(id);
}
