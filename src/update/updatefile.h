#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where a downloaded update goes and which sources are trusted for it.
class UpdateFile
{
public:
    // The package name of this client and the only file type it installs from.
    static constexpr const char *PackageName = "kestrelworkshop-client";
    static constexpr const char *PackageExtension = "deb";

    // The text after the last "." of the URL's text, letters and digits only ("" when there is
    // none or nothing follows it).
    static QString Extension(const QString &urlText);
    // "update." followed by the extension.
    static QString FileName(const QString &urlText);
    // True for an HTTPS URL on the host and port of the service's API URL.
    static bool IsFromService(const QUrl &url, const QUrl &apiUrl);
    // The private folder of downloaded updates (0700, in the per-user cache), created when
    // missing; empty when it cannot be made private.
    static QString Folder();
    // Writes the bytes to a new file readable only by the user (an older one is replaced).
    static bool Write(const QString &path, const QByteArray &data, QString *error);
};
