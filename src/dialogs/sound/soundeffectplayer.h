#pragma once

#include "soundplayer.h"

#include <memory>

class QSoundEffect;

// A SoundPlayer over QSoundEffect.
class SoundEffectPlayer : public SoundPlayer
{
public:
    SoundEffectPlayer();
    ~SoundEffectPlayer() override;

    void Play(const QString &file) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
