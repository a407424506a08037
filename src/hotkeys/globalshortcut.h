#pragma once

#include "globalhotkeys.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>

// One system-wide key combination. Setting a new one releases the previous registration of
// the same object, so a changed key moves without a restart.
class GlobalShortcut : public QObject
{
    Q_OBJECT

public:
    explicit GlobalShortcut(QObject *parent = nullptr);
    ~GlobalShortcut() override;

    // Registers the first key of the sequence (an empty sequence only releases the old one);
    // false when nothing was registered.
    bool SetShortcut(const QKeySequence &sequence);
    // How the last registration went.
    GlobalHotKeys::Grab LastGrab() const { return m_lastGrab; }

signals:
    void activated();

private:
    void Release();
    static void OnActivated(quint32 nativeKey, quint32 nativeModifiers);

    int m_key = 0;
    Qt::KeyboardModifiers m_modifiers;
    quint32 m_nativeKey = 0;
    quint32 m_nativeModifiers = 0;
    GlobalHotKeys::Grab m_lastGrab = GlobalHotKeys::Grab::Unsupported;
    QPointer<GlobalHotKeys> m_service; // the one that holds the registration
};
