/*
 * Lays out a package tree named "<name>-<version>" inside folder, with a DEBIAN/control file
 * carrying the name and version and a one-line README under usr/share/doc. It then runs dpkg-deb
 * on the tree and returns the path of the .deb placed beside it. A folder or file that cannot be
 * made, or a build that times out or exits non-zero, yields an empty string.
 */
#include "debpackage.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace kwtest {

QString BuildDeb(const QString &folder, const QString &name, const QString &version)
{
    const QString root = folder + QStringLiteral("/%1-%2").arg(name, version);
    if (!QDir().mkpath(root + "/DEBIAN") || !QDir().mkpath(root + "/usr/share/doc/" + name))
        return QString();
    QFile control(root + "/DEBIAN/control");
    if (!control.open(QIODevice::WriteOnly))
        return QString();
    control.write(QStringLiteral("Package: %1\nVersion: %2\nArchitecture: all\n"
                                 "Maintainer: Test <test@example.org>\n"
                                 "Description: test package\n")
                      .arg(name, version)
                      .toUtf8());
    control.close();
    QFile doc(root + "/usr/share/doc/" + name + "/README");
    if (!doc.open(QIODevice::WriteOnly))
        return QString();
    doc.write("test\n");
    doc.close();

    const QString deb = root + ".deb";
    QProcess build;
    // --root-owner-group makes every file in the archive root-owned, whatever user builds it.
    build.start("dpkg-deb", { "--root-owner-group", "-Zgzip", "--build", root, deb });
    if (!build.waitForFinished(30000) || build.exitStatus() != QProcess::NormalExit
        || build.exitCode() != 0) {
        qWarning("dpkg-deb --build failed: %s", build.readAllStandardError().constData());
        return QString();
    }
    return deb;
}

} // namespace kwtest
