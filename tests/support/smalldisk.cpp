/*
 * Mounts a tmpfs of the given size on a throw-away folder with the mount tool, and unmounts it
 * lazily on destruction. fill() grows a hidden filler file in 4096-byte blocks until a write comes
 * up short, and release() deletes that file to give its room back. A mount that fails or times out
 * leaves m_mounted false, so fill() returns false and the destructor skips umount.
 */
#include "smalldisk.h"

#include <QFile>
#include <QProcess>

namespace kwtest {

namespace {

QString FillerPath(const QString &folder)
{
    return folder + QStringLiteral("/.filler");
}

} // namespace

SmallDisk::SmallDisk(int kilobytes)
{
    if (!m_dir.isValid())
        return;
    QProcess mount;
    mount.start(QStringLiteral("mount"),
        { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
            QStringLiteral("size=%1k,mode=0700").arg(kilobytes), QStringLiteral("tmpfs"),
            m_dir.path() });
    m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit
        && mount.exitCode() == 0;
}

SmallDisk::~SmallDisk()
{
    if (!m_mounted)
        return;
    // "-l" detaches the mount even while files in the folder are still open.
    QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_dir.path() });
}

bool SmallDisk::fill()
{
    QFile filler(FillerPath(m_dir.path()));
    if (!m_mounted || !filler.open(QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // tmpfs hands out whole pages: once a page cannot be written, no room is left.
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) { }
    return true;
}

void SmallDisk::release()
{
    QFile::remove(FillerPath(m_dir.path()));
}

} // namespace kwtest
