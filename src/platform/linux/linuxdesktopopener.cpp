#include "linuxdesktopopener.h"

#include <QLoggingCategory>
#include <QProcess>

namespace {
Q_LOGGING_CATEGORY(lcOpener, "kw.platform.opener")
}

std::unique_ptr<DesktopOpener> DesktopOpener::Create()
{
    return std::make_unique<LinuxDesktopOpener>();
}

bool LinuxDesktopOpener::Open(const QString &path)
{
    if (QProcess::startDetached(QStringLiteral("xdg-open"), { path }))
        return true;
    qCWarning(lcOpener) << "xdg-open could not be started for" << path;
    return false;
}
