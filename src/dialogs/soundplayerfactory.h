#pragma once

#include "soundplayer.h"

#include <QtPlugin>

#include <memory>

// The root object of the sound module: the audio libraries are loaded with the module, on the
// first sound, not at start.
class SoundPlayerFactory
{
public:
    virtual ~SoundPlayerFactory() = default;

    virtual std::unique_ptr<SoundPlayer> CreatePlayer() = 0;
};

#define SoundPlayerFactory_iid "com.kestrelworkshop.SoundPlayerFactory/1.0"
Q_DECLARE_INTERFACE(SoundPlayerFactory, SoundPlayerFactory_iid)
