#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kwtest {

// A small tmpfs mounted on a throw-away folder, for tests of what happens when the disk is
// full. Mounting needs the right to mount (root); without it isMounted() stays false.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Takes every free byte with a filler file; true when the disk is then full.
    bool fill();
    // Gives the filler's room back.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace kwtest
