#include "soundeffectmodule.h"

#include "soundeffectplayer.h"

std::unique_ptr<SoundPlayer> SoundEffectModule::CreatePlayer()
{
    return std::make_unique<SoundEffectPlayer>();
}
