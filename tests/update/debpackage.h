#pragma once

#include <QString>

namespace kwtest {

// Builds a tiny Debian package (one file under /usr/share/doc) with dpkg-deb --build in
// folder; returns the .deb's path, or empty when dpkg-deb failed.
QString BuildDeb(const QString &folder, const QString &name, const QString &version);

} // namespace kwtest
