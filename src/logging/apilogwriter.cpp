#include "apilogwriter.h"

#include "logclock.h"
#include "logfile.h"
#include "settingsprovider.h"

#include <QRegularExpression>
#include <QTime>

namespace {

const QString Masked = QStringLiteral("***");

// Kept open for the life of the program; it follows the log folder and size settings, read
// again only after the settings were written.
LogFile &File()
{
    static LogFile file;
    static quint64 generation = 0;
    static bool read = false;
    SettingsProvider *settings = SettingsProvider::Instance();
    if (!read || generation != settings->Generation()) {
        read = true;
        generation = settings->Generation();
        file.SetPath(ApiLogWriter::FilePath());
        file.SetSizeLimit(ApiLogWriter::SizeLimit());
    }
    return file;
}

} // namespace

QString ApiLogWriter::FilePath()
{
    return SettingsProvider::Instance()->LogLocation() + "/restApiLog.log";
}

QString ApiLogWriter::Entry(const QTime &time, const QString &text)
{
    return QString::asprintf("\r\n[%02d:%02d:%02d]", time.hour(), time.minute(), time.second())
        + " - " + text + "\r\n";
}

QString ApiLogWriter::Mask(const QString &text)
{
    static const QRegularExpression formValue(
        QStringLiteral("((?:^|[?&\\s])(?:password|Hash_Key|Diary_Password|Screensnap_Password)=)"
                       "[^&\\s]*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression element(QStringLiteral("(<(Hash_Key|password)>)[^<]*(</\\2>)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression multipart(
        QStringLiteral(
            "(name=\"(?:Hash_Key|Screensnap_Password)\"\\r?\\n(?:[^\\r\\n]+\\r?\\n)*\\r?\\n)"
            "[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression digest(QStringLiteral("\\b[0-9a-f]{32}\\b"));

    // Each expression only runs where its match can be.
    QString out = text;
    const bool hasForm = out.contains(QLatin1Char('='));
    if (hasForm)
        out.replace(formValue, "\\1" + Masked);
    if (out.contains(QLatin1Char('<')))
        out.replace(element, "\\1" + Masked + "\\3");
    if (hasForm)
        out.replace(multipart, "\\1" + Masked);
    // A password digest or hash key standing on its own (a log line naming its value).
    if (out.size() >= 32)
        out.replace(digest, Masked);
    return out;
}

QString ApiLogWriter::Excerpt(const QString &text)
{
    if (text.size() <= ExcerptSize)
        return text;
    // Masked before the cut, so that a secret across the cut is not left half shown.
    return Mask(text.left(ExcerptSize + 512)).left(ExcerptSize)
        + QString("\r\n... (%1 characters in all, the first %2 shown)")
              .arg(text.size())
              .arg(ExcerptSize);
}

qint64 ApiLogWriter::SizeLimit()
{
    const int megabytes = SettingsProvider::Instance()
                              ->Value(QStringLiteral("/logging/TotalLogSize"), DefaultSizeLimitMb)
                              .toInt();
    return qint64(qMax(megabytes, 0)) * 1048576;
}

void ApiLogWriter::Write(const QString &text)
{
    LogFile &file = File();
    const LogClock::Stamp now = LogClock::Now();
    file.Append(Entry(QTime(now.hour, now.minute, now.second), Mask(text)).toLatin1());
}

void ApiLogWriter::Flush()
{
    File().Flush();
}
