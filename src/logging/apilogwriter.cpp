#include "apilogwriter.h"

#include "settingsprovider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

namespace {

const QString Masked = QStringLiteral("***");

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

    QString out = text;
    out.replace(formValue, "\\1" + Masked);
    out.replace(element, "\\1" + Masked + "\\3");
    out.replace(multipart, "\\1" + Masked);
    // A password digest or hash key standing on its own (a log line naming its value).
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

void ApiLogWriter::Write(const QString &text)
{
    const QString path = FilePath();
    SettingsProvider::MakePrivateFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return;
    SettingsProvider::MakePrivateFile(path);
    file.write(Entry(QTime::currentTime(), Mask(text)).toLatin1());
    file.close();
}
