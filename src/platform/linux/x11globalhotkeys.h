#pragma once

#include "globalhotkeys.h"
#include "linux/x11connection.h"

#include <QHash>
#include <QPair>

#include <memory>

class QSocketNotifier;

// Hot keys as passive key grabs on the root window, made on a connection of our own. Each
// combination is grabbed with and without NumLock and CapsLock, so the lock keys do not
// disable it. A grab refused because another client holds it is reported as InUse.
class X11GlobalHotKeys : public GlobalHotKeys
{
    Q_OBJECT

public:
    X11GlobalHotKeys();
    ~X11GlobalHotKeys() override;

    // The native key is the X key sym.
    quint32 NativeKey(int key) const override;
    Grab Register(quint32 nativeKey, quint32 nativeModifiers) override;
    void Unregister(quint32 nativeKey, quint32 nativeModifiers) override;

private:
    void ReadModifierMap();
    unsigned XModifiers(quint32 nativeModifiers) const;
    void Ungrab(int keyCode, unsigned modifiers);
    void ReadEvents();

    X11Connection m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    unsigned m_numLockMask = 0;
    unsigned m_altMask = 0;
    unsigned m_metaMask = 0;
    // (key code, X modifiers) -> (native key, native modifiers)
    QHash<QPair<int, unsigned>, QPair<quint32, quint32>> m_grabs;
};
