#pragma once

#include <QString>

// Plays one sound at a time; made by the sound module (SoundPlayerFactory).
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Stops what plays and plays a local file.
    virtual void Play(const QString &file) = 0;
};
