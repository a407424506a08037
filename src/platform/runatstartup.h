#pragma once

#include <QString>

// Starting the client at log-on. On Linux each value name is one XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop); its presence is the setting.
class RunAtStartup
{
public:
    static bool IsSet(const QString &valueName);
    static void Set(const QString &valueName, const QString &executablePath);
    static void Remove(const QString &valueName);
    static QString EntryPath(const QString &valueName);
};
