#pragma once

#include <QObject>
#include <QString>

#include <memory>

class SoundModule;
class SoundPlayer;

// The popup's sound. A sound built into the program is played from a copy in a per-user
// private folder; a missing or unplayable file plays nothing.
class PopupSound : public QObject
{
    Q_OBJECT

public:
    static const char *const BuiltInSound;

    // The player comes from the sound module at modulePath, loaded on the first sound.
    explicit PopupSound(QObject *parent = nullptr, const QString &modulePath = QString());
    ~PopupSound() override;

    // The file of a "SOUND_MODE": 1 the built-in sound, 2 the own file, else none (empty).
    static QString PathForMode(int soundMode, const QString &ownSoundPath);
    // The per-user folder (0700) that holds the copy of a built-in sound.
    static QString CopyFolder();
    // Copies a resource to CopyFolder() + "/popup_sound.wav"; the copy's path, empty on failure.
    static QString PrivateCopy(const QString &resourcePath);

    // Plays a file; a path starting with ":" is a resource, played through its private copy.
    // Returns the file handed to the player (empty when nothing was played).
    QString Play(const QString &path);

private:
    std::unique_ptr<SoundModule> m_module;
    std::unique_ptr<SoundPlayer> m_player;
    bool m_noServerLogged = false;
};
