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
    // PrivateCopy of `source`, made once and then reused while the source keeps its size and
    // time stamp and the copy is still the file that was written.
    QString CopyOf(const QString &source);

    // Plays a file; a path starting with ":" is a resource, played through its private copy.
    // Returns the file handed to the player (empty when nothing was played).
    QString Play(const QString &path);

private:
    // What identifies a file between two plays: its inode, size and time stamp.
    struct Stamp
    {
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp &other) const
        {
            return inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
        }
    };
    static Stamp StampOf(const QString &file);

    QString m_copySource;
    qint64 m_copySourceSize = -1;
    qint64 m_copySourceModified = 0;
    QString m_copy;
    Stamp m_copyStamp;

    std::unique_ptr<SoundModule> m_module;
    std::unique_ptr<SoundPlayer> m_player;
    bool m_noServerLogged = false;
};
