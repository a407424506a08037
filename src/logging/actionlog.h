#pragma once

#include "logfile.h"

#include <QDateTime>
#include <QString>

// The action log: numbered events (codes 99 to 124) and free-text steps, one line each, kept
// open and written in the background (see LogFile).
class ActionLog
{
public:
    ActionLog(const QString &path = QString(), int sizeLimitMb = 0);

    void SetPath(const QString &path);
    QString Path() const { return m_path; }
    void SetSizeLimit(int megabytes);
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    void Write(int code, const QString &value = QString());
    void Write(int code, int value);
    // A free-text entry (code 0).
    void Write(const QString &text) { Write(0, text); }
    // The same for a UTF-8 text, without making a QString of it when it is ASCII.
    void Write(const char *text);

    // The text written after " - Action: " for a code and its value.
    static QString ActionText(int code, const QString &value);
    // "[dd-MM-yyyy][hh:mm:ss]" for the given local time.
    static QString TimePrefix(const QDateTime &when);
    // Writes what is pending now.
    void Flush() { m_file.Flush(); }

private:
    static QString TimePrefix(int year, int month, int day, int hour, int minute, int second);

    QString m_path;
    bool m_enabled = false;
    LogFile m_file;
};
