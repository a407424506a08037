#include "soundeffectplayer.h"

#include <QAudioDeviceInfo>
#include <QLoggingCategory>
#include <QSoundEffect>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSoundModule, "kw.dialogs.sound")

SoundEffectPlayer::SoundEffectPlayer() = default;

SoundEffectPlayer::~SoundEffectPlayer() = default;

void SoundEffectPlayer::Play(const QString &file)
{
    // Asking for the output device loads and queries the audio plugins: only for the debug line.
    if (lcSoundModule().isDebugEnabled() && QAudioDeviceInfo::defaultOutputDevice().isNull())
        qCDebug(lcSoundModule) << "Warning: NAS is disabled. No sound available";
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(file));
    m_effect->play();
}
