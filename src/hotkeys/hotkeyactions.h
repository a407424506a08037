#pragma once

#include "myshortcut.h"
#include "settingsprovider.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

// The program's global hot keys: one named shortcut per action id (0 to 9, and 10 which is
// never given a key), registered from the "/hotkeys/" settings, reporting activations by id.
class HotKeyActions : public QObject
{
    Q_OBJECT

public:
    static constexpr int ShortcutCount = 11;
    static constexpr int ActionCount = 10;

    explicit HotKeyActions(QObject *parent = nullptr);
    ~HotKeyActions() override;

    // Registers the key text for an id; an empty text releases it. False when nothing was
    // registered.
    bool SetShortcut(int id, const QString &keyText);
    // Registers ids 0 to 9 from the stored keys (again on every call, which moves changed
    // keys). True when at least one key was registered.
    bool RegisterFromSettings();
    bool RegisterFromSettings(const SettingsProvider::SETTINGS &settings);
    // The stored key of the id could not be registered because another program holds it.
    bool IsUnavailable(int id) const;
    // The key text last given to the id.
    QString KeyText(int id) const;

    // The settings slot (SettingsProvider::HOTKEY) of an action id; -1 for none.
    static int SettingIndex(int id);
    // The key name of a key text: everything after the last "+" ("Ctrl++" is the plus key).
    static QString KeyName(const QString &keyText);

signals:
    void ShortcutActivated(int tagValue);
    // A registration pass ended (IsUnavailable may have changed).
    void RegistrationChanged();

public slots:
    void OnShortcutActivated(const QString &name);

private:
    std::array<std::unique_ptr<MyShortcut>, ShortcutCount> m_shortcuts;
    std::array<bool, ShortcutCount> m_unavailable {};
};
