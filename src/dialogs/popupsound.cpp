/*
 * Plays the popup's sound. A sound mode is mapped to a file path. A path starting with ':' is a Qt
 * resource: its bytes are written to a per-user cache file, and that file is what gets played.
 * CopyOf remembers the copy together with the source's size and modification time and the copy's
 * inode, size and nanosecond time, and rewrites it only when one of these changes. Play checks for
 * a sound server, creates the player from the module on first use and returns the resolved file.
 */
#include "popupsound.h"

#include "soundmodule.h"
#include "soundplayer.h"
#include "soundserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cstdio>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcSound, "kw.dialogs.sound")

const char *const PopupSound::BuiltInSound = ":/data/sound.wav";

PopupSound::PopupSound(QObject *parent, const QString &modulePath)
    : QObject(parent)
    , m_module(std::make_unique<SoundModule>(modulePath))
{ }

PopupSound::~PopupSound() = default;

// Example: mode 1 gives ":/data/sound.wav", mode 2 gives ownSoundPath unchanged (even when empty),
// and 0 or 3 give an empty path.
QString PopupSound::PathForMode(int soundMode, const QString &ownSoundPath)
{
    switch (soundMode) {
    case 1:
        return QString::fromLatin1(BuiltInSound);
    case 2:
        return ownSoundPath;
    default:
        return QString();
    }
}

QString PopupSound::CopyFolder()
{
    // An empty cache location yields no folder, so PrivateCopy gives up.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/sound");
}

QString PopupSound::PrivateCopy(const QString &resourcePath)
{
    const QString folder = CopyFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCDebug(lcSound) << "cannot create the sound folder" << folder;
        return QString();
    }
    // Applied on each call, so a folder that already existed is also limited to its owner.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QFile source(resourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        qCDebug(lcSound) << "no sound" << resourcePath;
        return QString();
    }
    const QByteArray sound = source.readAll();
    const QString target = folder + QStringLiteral("/popup_sound.wav");
    // Played with every popup: a copy that is already right is not written again.
    QFile existing(target);
    if (existing.size() == sound.size() && existing.open(QIODevice::ReadOnly)
        && existing.readAll() == sound)
        return target;
    // Renamed over the old copy once written. Not synced to disk: a sync holds up the popup, and
    // a copy lost in a crash is written again.
    const QString part = target + QStringLiteral(".part");
    QFile copy(part);
    // The chain stops at the first failure; permissions are narrowed before any byte is written.
    const bool written = copy.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && copy.write(sound) == sound.size() && copy.flush();
    copy.close();
    // rename replaces the target in one step, so a reader sees either the old or the new whole
    // copy; on failure the partial file is removed.
    if (!written
        || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData())
            != 0) {
        qCDebug(lcSound) << "cannot write" << target;
        QFile::remove(part);
        return QString();
    }
    return target;
}

PopupSound::Stamp PopupSound::StampOf(const QString &file)
{
    struct stat info = {};
    if (stat(QFile::encodeName(file).constData(), &info) != 0)
        return Stamp();
    // Example: 5 s and 20 ns give 5000000020. When stat fails, the default Stamp with size -1 is
    // returned.
    return { quint64(info.st_ino), qint64(info.st_size),
        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
}

QString PopupSound::CopyOf(const QString &source)
{
    const QFileInfo from(source);
    const qint64 size = from.size();
    const qint64 modified = from.lastModified().toMSecsSinceEpoch();
    // A failed copy leaves m_copy empty, so the copy is tried again on every call.
    if (!m_copy.isEmpty() && source == m_copySource && size == m_copySourceSize
        && modified == m_copySourceModified && StampOf(m_copy) == m_copyStamp)
        return m_copy;
    m_copy = PrivateCopy(source);
    m_copySource = source;
    m_copySourceSize = size;
    m_copySourceModified = modified;
    m_copyStamp = m_copy.isEmpty() ? Stamp() : StampOf(m_copy);
    return m_copy;
}

QString PopupSound::Play(const QString &path)
{
    if (path.isEmpty())
        return QString();

    const bool resource = path.startsWith(QLatin1Char(':'));
    const QString file = resource ? CopyOf(path) : path;
    // A copy was just seen to be there.
    if (file.isEmpty() || (!resource && !QFileInfo::exists(file)))
        return QString();

    // Without a server the file is still returned but not played, and the message is logged only
    // once per object.
    if (!SoundServerAvailable()) {
        if (!m_noServerLogged)
            qCInfo(lcSound) << "no sound server; popup sound off";
        m_noServerLogged = true;
        return file;
    }
    // If CreatePlayer returns null, it is asked again on the next play.
    if (!m_player)
        m_player = m_module->CreatePlayer();
    if (m_player)
        m_player->Play(file);
    return file;
}
