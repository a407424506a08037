#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kwtest {

// Points the XDG folders (config, data, cache, runtime) and HOME at a throw-away folder, so a
// test never touches a real profile. Must be created before anything reads those locations.
class TempXdg
{
public:
    TempXdg();
    QString root() const { return m_dir.path(); }
    QString configHome() const;
    QString dataHome() const;
    QString cacheHome() const;
    QString runtimeDir() const;

private:
    QTemporaryDir m_dir;
};

} // namespace kwtest
