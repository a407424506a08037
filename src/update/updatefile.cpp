/*
 * Helpers for the update download. They pick the file's extension and name from a URL path and
 * accept a URL only on the service's HTTPS host and port. They also make the owner-only folder in
 * the cache and write the package so that a failed write leaves no file behind.
 */
#include "updatefile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString UpdateFile::Extension(const QString &urlText)
{
    const int dot = urlText.lastIndexOf('.');
    // For example, "/c/app.deb" gives "deb", while "/c/app." and "/c/app" give "", which makes
    // FileName "update.".
    if (dot < 0 || dot == urlText.size() - 1)
        return QString();
    QString extension;
    for (const QChar c : urlText.mid(dot + 1)) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            extension += c;
    }
    return extension;
}

QString UpdateFile::FileName(const QString &urlText)
{
    return QStringLiteral("update.") + Extension(urlText);
}

bool UpdateFile::IsFromService(const QUrl &url, const QUrl &apiUrl)
{
    return url.isValid() && url.scheme() == QLatin1String("https")
        && apiUrl.scheme() == QLatin1String("https") && url.userInfo().isEmpty()
        && !url.host().isEmpty() && url.host().compare(apiUrl.host(), Qt::CaseInsensitive) == 0
        && url.port(443) == apiUrl.port(443);
}

QString UpdateFile::Folder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/update");
    if (!QDir().mkpath(folder))
        return QString();
    const QFileDevice::Permissions owner
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The rights are set on every call, so an existing folder with wider rights is narrowed, or
    // the call fails.
    if (!QFile::setPermissions(folder, owner))
        return QString();
    return folder;
}

bool UpdateFile::Write(const QString &path, const QByteArray &data, QString *error)
{
    // Removing an older file first means the file is created anew by this open.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write or a failed flush removes the partial file before returning.
    if (file.write(data) != data.size() || !file.flush()) {
        *error = file.errorString();
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    // Closing flushes the last bytes and can fail too, so the error state is checked afterwards.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        QFile::remove(path);
        return false;
    }
    return true;
}
