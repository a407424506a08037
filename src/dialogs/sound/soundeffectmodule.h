#pragma once

#include "soundplayerfactory.h"

#include <QObject>

// The sound module's root object (libkestrelsound.so).
class SoundEffectModule : public QObject, public SoundPlayerFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundPlayerFactory_iid)
    Q_INTERFACES(SoundPlayerFactory)

public:
    std::unique_ptr<SoundPlayer> CreatePlayer() override;
};
