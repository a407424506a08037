/*
 * Writes the action log: each entry becomes one line "[dd-MM-yyyy][hh:mm:ss] - Action: text\r\n",
 * built directly as bytes and handed whole to a LogFile. ActionText turns a code and its value
 * into the text, and AppendLine stamps it with LogClock's local time. Nothing is written until a
 * path with a folder is set and the log is enabled, which the constructor does only for a
 * non-empty path.
 */
#include "actionlog.h"

#include "logbytes.h"
#include "logclock.h"
#include "settingsprovider.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstring>

namespace {

// "[dd-MM-yyyy][hh:mm:ss]": 22 characters for a year of four digits.
constexpr int PrefixSize = 22;
const char Separator[] = " - Action: ";
// sizeof counts the terminating NUL, so the separator is 11 bytes.
constexpr int SeparatorSize = int(sizeof(Separator)) - 1;

// Writes no terminator and checks no room, so the caller gives at least PrefixSize + 7 bytes;
// PutNumber widens past its width, and a year such as -2147483648 takes 11 characters instead of
// 4.
char *PutPrefix(char *p, int year, int month, int day, int hour, int minute, int second)
{
    *p++ = '[';
    p = LogBytes::PutNumber(p, day, 2);
    *p++ = '-';
    p = LogBytes::PutNumber(p, month, 2);
    *p++ = '-';
    p = LogBytes::PutNumber(p, year, 4);
    *p++ = ']';
    *p++ = '[';
    p = LogBytes::PutNumber(p, hour, 2);
    *p++ = ':';
    p = LogBytes::PutNumber(p, minute, 2);
    *p++ = ':';
    p = LogBytes::PutNumber(p, second, 2);
    *p++ = ']';
    return p;
}

// One line, time stamped now, with the text that `putText` writes (`textSize` bytes at most).
// Short lines are made on the stack.
template <typename PutText> void AppendLine(LogFile &file, int textSize, PutText putText)
{
    const LogClock::Stamp now = LogClock::Now();
    // room for a year of up to 11 characters
    const int most = PrefixSize + 7 + SeparatorSize + textSize + 2;
    char onStack[512];
    QByteArray onHeap;
    char *line = onStack;
    if (most > int(sizeof(onStack))) {
        onHeap.resize(most);
        line = onHeap.data();
    }
    char *p = PutPrefix(line, now.year, now.month, now.day, now.hour, now.minute, now.second);
    memcpy(p, Separator, SeparatorSize);
    p = putText(p + SeparatorSize);
    *p++ = '\r';
    *p++ = '\n';
    file.Append(line, p - line);
}

} // namespace

ActionLog::ActionLog(const QString &path, int sizeLimitMb)
{
    SetPath(path);
    // With an empty path the log stays disabled until SetEnabled is called.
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
    // Example: "logs/action.log" passes the folder "logs" to MakePrivateFolder before the file is
    // used; a name with neither separator is ignored.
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
    // Multiplied as qint64, since 2048 MB is 2147483648 bytes, past the range of int; 0 gives
    // LogFile no limit.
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
    // The same room as AppendLine gives the prefix, for a year wider than four digits.
    char prefix[PrefixSize + 7];
    const char *end = PutPrefix(prefix, year, month, day, hour, minute, second);
    return QString::fromLatin1(prefix, int(end - prefix));
}

QString ActionLog::ActionText(int code, const QString &value)
{
    switch (code) {
    // Ends with its own line break, so with the one AppendLine adds, an empty line follows it.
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
    // Code 0 and any unknown code write the value as it is.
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
    const QString text = ActionText(code, value);
    AppendLine(m_file, text.size(), [&text](char *p) { return LogBytes::PutLatin1(p, text); });
}

void ActionLog::Write(const char *text)
{
    if (m_path.isEmpty() || !m_enabled)
        return;
    // A null text counts as empty and gives a line with no text.
    const size_t size = text ? strlen(text) : 0;
    for (size_t i = 0; i < size; ++i) {
        // UTF-8 beyond ASCII: as the text's QString would be written
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            // Example: "é" arrives as the bytes 0xC3 0xA9 and, once a QString, is written as the
            // single Latin-1 byte 0xE9; ASCII bytes are the same either way, so they are copied as
            // they are.
            Write(0, QString::fromUtf8(text, int(size)));
            return;
        }
    }
    AppendLine(m_file, int(size), [text, size](char *p) {
        // Skipped for size 0 so that memcpy never gets a null text.
        if (size > 0)
            memcpy(p, text, size);
        return p + size;
    });
}
