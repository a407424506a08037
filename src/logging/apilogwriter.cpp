#include "apilogwriter.h"

#include "logbytes.h"
#include "logclock.h"
#include "logfile.h"
#include "settingsprovider.h"

#include <QRegularExpression>
#include <QTime>

#include <cstring>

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

bool IsWordChar(ushort c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsLowerHex(ushort c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether a secret's field name ("password", "hash_key" in any case) may be in the text. Any
// character outside ASCII says yes: case folding could make one of them part of a name.
bool MayNameSecret(const QString &text)
{
    static const char *const names[] = { "password", "hash_key" };
    const ushort *data = text.utf16();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort c = data[i];
        if (c >= 0x80)
            return true;
        const ushort lower = (c >= 'A' && c <= 'Z') ? ushort(c + 32) : c;
        for (const char *name : names) {
            if (lower != ushort(name[0]))
                continue;
            int k = 1;
            while (name[k] && i + k < size) {
                const ushort d = data[i + k];
                if (d >= 0x80)
                    return true;
                if (((d >= 'A' && d <= 'Z') ? ushort(d + 32) : d) != ushort(name[k]))
                    break;
                ++k;
            }
            if (!name[k])
                return true;
        }
    }
    return false;
}

// Every word (a run of ASCII letters, digits and "_") of exactly 32 lower-case hex digits
// replaced: a password digest or hash key standing on its own.
QString MaskDigests(const QString &text)
{
    constexpr int DigestSize = 32;
    const ushort *data = text.utf16();
    const int size = text.size();
    QString out;
    int copied = 0;
    int i = 0;
    while (i < size) {
        if (!IsWordChar(data[i])) {
            ++i;
            continue;
        }
        const int start = i;
        bool hex = true;
        for (; i < size && IsWordChar(data[i]); ++i)
            hex = hex && IsLowerHex(data[i]);
        if (!hex || i - start != DigestSize)
            continue;
        if (copied == 0)
            out.reserve(size);
        out.append(text.constData() + copied, start - copied);
        out += Masked;
        copied = i;
    }
    if (copied == 0)
        return text;
    out.append(text.constData() + copied, size - copied);
    return out;
}

// "\r\n[hh:mm:ss] - " before the text.
constexpr int EntryHead = 15;

// The entry as the file holds it: Latin-1, "?" for what Latin-1 lacks.
QByteArray EntryBytes(int hour, int minute, int second, const QString &text)
{
    QByteArray entry(EntryHead + text.size() + 2, Qt::Uninitialized);
    char *p = entry.data();
    *p++ = '\r';
    *p++ = '\n';
    *p++ = '[';
    p = LogBytes::PutNumber(p, hour, 2);
    *p++ = ':';
    p = LogBytes::PutNumber(p, minute, 2);
    *p++ = ':';
    p = LogBytes::PutNumber(p, second, 2);
    memcpy(p, "] - ", 4);
    p += 4;
    p = LogBytes::PutLatin1(p, text);
    *p++ = '\r';
    *p = '\n';
    return entry;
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

    // Each expression only runs where its match can be.
    QString out = text;
    if (MayNameSecret(out)) {
        const bool hasForm = out.contains(QLatin1Char('='));
        if (hasForm)
            out.replace(formValue, "\\1" + Masked);
        if (out.contains(QLatin1Char('<')))
            out.replace(element, "\\1" + Masked + "\\3");
        if (hasForm)
            out.replace(multipart, "\\1" + Masked);
    }
    return out.size() < 32 ? out : MaskDigests(out);
}

QString ApiLogWriter::Excerpt(const QString &text)
{
    if (text.size() <= ExcerptSize)
        return text;
    // Masked before the cut, so that a secret across the cut is not left half shown.
    return ExcerptOfMasked(text, Mask(text.left(ExcerptMaskedSize)));
}

QString ApiLogWriter::ExcerptOfMasked(const QString &text, const QString &maskedHead)
{
    return maskedHead.left(ExcerptSize)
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
    WriteMasked(Mask(text));
}

void ApiLogWriter::WriteMasked(const QString &text)
{
    LogFile &file = File();
    const LogClock::Stamp now = LogClock::Now();
    file.Append(EntryBytes(now.hour, now.minute, now.second, text));
}

void ApiLogWriter::Flush()
{
    File().Flush();
}
