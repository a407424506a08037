#pragma once

#include "globalhotkeys.h"

// Where the desktop lets no program grab keys: every combination is refused as unsupported.
class NoneGlobalHotKeys : public GlobalHotKeys
{
public:
    quint32 NativeKey(int key) const override { return quint32(key); }
    Grab Register(quint32, quint32) override { return Grab::Unsupported; }
    void Unregister(quint32, quint32) override { }
    bool GrabsKeys() const override { return false; }
};
