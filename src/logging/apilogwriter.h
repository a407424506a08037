#pragma once

#include <QDateTime>
#include <QString>

// The API log ("restApiLog.log" in the log folder): one entry per line the API client reports.
// Secrets never reach the file: passwords, their digests and hash keys are masked first. It has
// the action log's size limit ("/logging/TotalLogSize", megabytes) and is written like it.
class ApiLogWriter
{
public:
    // Appends one entry to the API log in the folder from the settings.
    static void Write(const QString &text);
    // The same for a text that went through Mask already (as the API client's lines do).
    static void WriteMasked(const QString &text);
    // Writes what is pending now.
    static void Flush();
    // The size limit in bytes (0: none).
    static qint64 SizeLimit();
    static constexpr int DefaultSizeLimitMb = 20;
    // "\r\n[hh:mm:ss] - text\r\n" for the given time.
    static QString Entry(const QTime &time, const QString &text);
    // The text with every secret value replaced by "***".
    static QString Mask(const QString &text);
    // How much of an answer goes into the log.
    static constexpr int ExcerptSize = 4096;
    // The text when it is short; else its first ExcerptSize characters, masked, and its length.
    static QString Excerpt(const QString &text);
    // The characters of a long text that Excerpt() masks (a secret across the cut is masked
    // whole), and the excerpt made of them once masked.
    static constexpr int ExcerptMaskedSize = ExcerptSize + 512;
    static QString ExcerptOfMasked(const QString &text, const QString &maskedHead);
    static QString FilePath();
};
