/*
 * Creates config, data, cache, runtime and home folders under one temporary folder and exports
 * XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and HOME pointing at them. Each
 * getter joins a fixed folder name to the root.
 */
#include "tempxdg.h"

#include <QDir>
#include <QFile>

namespace kwtest {

TempXdg::TempXdg()
    : m_dir(QDir::tempPath() + "/kwtest-XXXXXX")
{
    const QStringList subs { "config", "data", "cache", "runtime", "home" };
    for (const QString &s : subs)
        QDir(m_dir.path()).mkpath(s);
    // The runtime folder is made owner-only (0700), as the XDG base directory rules ask of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(
        runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CACHE_HOME", cacheHome().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
    qputenv("HOME", (m_dir.path() + "/home").toUtf8());
}

QString TempXdg::configHome() const
{
    return m_dir.path() + "/config";
}
QString TempXdg::dataHome() const
{
    return m_dir.path() + "/data";
}
QString TempXdg::cacheHome() const
{
    return m_dir.path() + "/cache";
}
QString TempXdg::runtimeDir() const
{
    return m_dir.path() + "/runtime";
}

} // namespace kwtest
