#pragma once

#include "globalhotkeys.h"

#include <QPair>
#include <QSet>

// Hot keys that only the test presses. Native keys are the toolkit keys themselves.
class FakeGlobalHotKeys : public GlobalHotKeys
{
public:
    using Combination = QPair<quint32, quint32>;

    quint32 NativeKey(int key) const override
    {
        const bool modifierOnly = key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock;
        return key <= 0 || key == Qt::Key_unknown || modifierOnly ? 0 : quint32(key);
    }
    Grab Register(quint32 nativeKey, quint32 nativeModifiers) override
    {
        const Combination c(nativeKey, nativeModifiers);
        if (nativeKey == 0)
            return Grab::Unsupported;
        if (m_heldElsewhere.contains(c))
            return Grab::InUse;
        m_registered.insert(c);
        ++m_registrations;
        return Grab::Registered;
    }
    void Unregister(quint32 nativeKey, quint32 nativeModifiers) override
    {
        m_registered.remove(Combination(nativeKey, nativeModifiers));
    }

    // A key press: reported only when the combination is registered.
    void Press(quint32 nativeKey, quint32 nativeModifiers)
    {
        if (m_registered.contains(Combination(nativeKey, nativeModifiers)))
            emit Activated(nativeKey, nativeModifiers);
    }
    void HoldElsewhere(quint32 nativeKey, quint32 nativeModifiers)
    {
        m_heldElsewhere.insert(Combination(nativeKey, nativeModifiers));
    }
    bool GrabsKeys() const override { return m_grabsKeys; }
    void SetGrabsKeys(bool grabs)
    {
        m_grabsKeys = grabs;
        emit GrabsKeysChanged();
    }
    QSet<Combination> Registered() const { return m_registered; }
    int Registrations() const { return m_registrations; }

private:
    QSet<Combination> m_registered;
    QSet<Combination> m_heldElsewhere;
    int m_registrations = 0;
    bool m_grabsKeys = true;
};
