#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One running client per user session: a lock file in the per-user runtime folder.
// The first instance holds the lock until it exits; later ones only learn that it runs, and
// may pass it a request through the socket beside the lock.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &id);
    bool IsRunning() const { return m_otherRunning; }
    QString LockPath() const { return m_path; }

    // Where the instance holding the lock of `id` listens for requests.
    static QString SocketPath(const QString &id);

private:
    // The runtime folder's path for `id`, without a suffix.
    static QString BasePath(const QString &id);

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_otherRunning = false;
};
