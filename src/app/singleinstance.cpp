/*
 * Derives the lock and socket paths from one base path in the per-user runtime folder. The lock is
 * taken once, without waiting, when the object is constructed.
 */
#include "singleinstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &id)
{
    m_path = BasePath(id) + ".lock";
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // a lock whose process is gone is stale, however young
    m_otherRunning = !m_lock->tryLock(0);
}

QString SingleInstance::SocketPath(const QString &id)
{
    return BasePath(id) + ".socket";
}

QString SingleInstance::BasePath(const QString &id)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    QString name = id;
    // A slash in the id would otherwise add a folder level; "a/b" becomes "a_b".
    name.replace('/', '_');
    return folder + "/" + name;
}
