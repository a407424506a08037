/*
 * Wraps one GlobalShortcut, forwarding its activation as shortcutActivated with the current name,
 * and parses key texts by their PortableText names.
 */
#include "myshortcut.h"

#include <QKeySequence>
#include <QVariant>

MyShortcut::MyShortcut(const QString &keyText, const QString &name, QObject *parent)
    : QObject(parent)
    , m_keyText(keyText)
    , m_name(name)
{
    connect(&m_shortcut, &GlobalShortcut::activated, this, &MyShortcut::shortcutActive);
    if (!keyText.isEmpty())
        SetShortcut(keyText);
}

bool MyShortcut::SetShortcut(const QString &keyText)
{
    m_keyText = keyText;
    // An empty text makes an empty sequence, which GlobalShortcut only releases.
    return m_shortcut.SetShortcut(QKeySequence(keyText, QKeySequence::PortableText));
}

void MyShortcut::SetName(const QString &name)
{
    m_name = name;
    setProperty("tagName", name);
}

void MyShortcut::shortcutActive()
{
    emit shortcutActivated(m_name);
}
