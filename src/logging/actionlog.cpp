#include "actionlog.h"

#include "logclock.h"
#include "settingsprovider.h"

#include <QDateTime>
#include <QFileInfo>

ActionLog::ActionLog(const QString &path, int sizeLimitMb)
{
    SetPath(path);
    if (!path.isEmpty()) {
        SetSizeLimit(sizeLimitMb);
        m_enabled = true;
    }
}

void ActionLog::SetPath(const QString &path)
{
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isDir()) {
        m_path = path;
        return;
    }
    int cut = path.lastIndexOf('/');
    if (cut < 0)
        cut = path.lastIndexOf('\\');
    if (cut < 0)
        return;
    SettingsProvider::MakePrivateFolder(path.left(cut));
    m_path = path;
    m_file.SetPath(path);
}

void ActionLog::SetSizeLimit(int megabytes)
{
    m_file.SetSizeLimit(qint64(megabytes) * 1048576);
}
void ActionLog::SetEnabled(bool enabled)
{
    m_enabled = enabled;
}
bool ActionLog::IsEnabled() const
{
    return m_enabled;
}

QString ActionLog::TimePrefix(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return TimePrefix(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QString ActionLog::TimePrefix(int year, int month, int day, int hour, int minute, int second)
{
    return QString::asprintf(
        "[%02d-%02d-%04d][%02d:%02d:%02d]", day, month, year, hour, minute, second);
}

QString ActionLog::ActionText(int code, const QString &value)
{
    switch (code) {
    case 99:
        return QStringLiteral("Application started Platform: ") + QStringLiteral("Linux")
            + QStringLiteral("\r\n");
    case 100:
        return QStringLiteral("Application quit");
    case 101:
        return QStringLiteral("Signed in: ") + value;
    case 102:
        return QStringLiteral("Signed out");
    case 103:
        return QStringLiteral("Sign-in error! Login name: ") + value;
    case 104:
        return QStringLiteral("Connect to server: ") + value;
    case 105:
        return QStringLiteral("Network error!");
    case 106:
        return QStringLiteral("Connect to server error!");
    case 107:
        return QStringLiteral("Load application config");
    case 108:
        return QStringLiteral("Load style");
    case 109:
        return QStringLiteral("Hotkeys are enabled now");
    case 110:
        return QString::asprintf("Get groups. Total groups: %d", value.toInt());
    case 111:
        return QString::asprintf("Get users. Total users: %d", value.toInt());
    case 112:
        return QStringLiteral("Time tracking is started. Company: ") + value;
    case 113:
        return QStringLiteral("Time tracking is stopped. Company: ") + value;
    case 114:
        return QStringLiteral("Memo dialog was opened");
    case 115:
        return QStringLiteral("User status was changed: ") + value;
    case 116:
        return QStringLiteral("Tracking time stopped by system lock");
    case 117:
        return QStringLiteral("Tracking time stopped by idle time");
    case 118:
        return QStringLiteral("Tracking time stopped by screensaver");
    case 119:
        return QStringLiteral("Chat window is opened");
    case 120:
        return QStringLiteral("New message from chat");
    case 121:
        return QStringLiteral("Roster is recieved");
    case 122:
        return QStringLiteral("Avatars were recieved");
    case 123:
        return QStringLiteral("Screenshots are recieved");
    case 124:
        return QStringLiteral("Upload user screenshot");
    default:
        return value;
    }
}

void ActionLog::Write(int code, int value)
{
    Write(code, QString::number(value));
}

void ActionLog::Write(int code, const QString &value)
{
    if (m_path.isEmpty() || !m_enabled)
        return;
    const LogClock::Stamp now = LogClock::Now();
    QByteArray line = (TimePrefix(now.year, now.month, now.day, now.hour, now.minute, now.second)
        + QStringLiteral(" - Action: ") + ActionText(code, value))
                          .toLatin1();
    line += "\r\n";
    m_file.Append(line);
}
