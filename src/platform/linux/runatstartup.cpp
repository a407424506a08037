#include "runatstartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Quotes an Exec= argument as the desktop entry format wants it.
QString QuoteExec(const QString &path)
{
    QString escaped = path;
    escaped.replace('\\', "\\\\").replace('"', "\\\"").replace('`', "\\`").replace('$', "\\$");
    escaped.replace('%', "%%");
    return '"' + escaped + '"';
}

} // namespace

QString RunAtStartup::EntryPath(const QString &valueName)
{
    QString name = valueName;
    name.replace('/', '_');
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + "/autostart/" + name
        + ".desktop";
}

bool RunAtStartup::IsSet(const QString &valueName)
{
    return QFile::exists(EntryPath(valueName));
}

void RunAtStartup::Set(const QString &valueName, const QString &executablePath)
{
    const QString path = EntryPath(valueName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QString text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + valueName + "\n";
    text += "Exec=" + QuoteExec(executablePath) + "\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    file.write(text.toUtf8());
    file.commit();
}

void RunAtStartup::Remove(const QString &valueName)
{
    QFile::remove(EntryPath(valueName));
}
