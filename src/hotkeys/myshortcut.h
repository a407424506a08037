#pragma once

#include "globalshortcut.h"

#include <QObject>
#include <QString>

// A global shortcut with a name, given its key as text ("Ctrl+Alt+M", "Shift+F5", "Q").
class MyShortcut : public QObject
{
    Q_OBJECT

public:
    MyShortcut(const QString &keyText, const QString &name, QObject *parent = nullptr);

    // Registers the key text (empty: releases the key); false when nothing was registered.
    bool SetShortcut(const QString &keyText);
    void SetName(const QString &name);
    QString KeyText() const { return m_keyText; }
    QString Name() const { return m_name; }
    GlobalHotKeys::Grab LastGrab() const { return m_shortcut.LastGrab(); }

signals:
    void shortcutActivated(const QString &shortcutName);

public slots:
    void shortcutActive();

private:
    QString m_keyText;
    QString m_name;
    GlobalShortcut m_shortcut;
};
