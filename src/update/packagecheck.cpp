/*
 * Runs dpkg-deb without blocking to read a package file's Package and Version fields, then reports
 * through Finished whether both equal the name and version given to Start. Start stops any earlier
 * run first, OnFinished parses standard output with Field, and OnError reports only a process that
 * never started. Stop blocks the process's signals while killing it, so a stopped run reports
 * nothing.
 */
#include "packagecheck.h"

PackageCheck::PackageCheck(QObject *parent)
    : QObject(parent)
{
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        &PackageCheck::OnFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &PackageCheck::OnError);
}

PackageCheck::~PackageCheck()
{
    Stop();
}

void PackageCheck::Start(const QString &path, const QString &name, const QString &version)
{
    // Stopping first means two runs never overlap and the earlier run's result is never reported.
    Stop();
    m_name = name;
    m_version = version;
    // Separate channels keep dpkg-deb's error text out of the output that Field parses.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("dpkg-deb"),
        { QStringLiteral("--field"), path, QStringLiteral("Package"), QStringLiteral("Version") });
}

void PackageCheck::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // With signals blocked, the kill cannot reach OnFinished or OnError; the wait is capped at one
    // second.
    const QSignalBlocker blocker(m_process);
    m_process.kill();
    m_process.waitForFinished(1000);
}

QString PackageCheck::Field(const QByteArray &output, const QString &name)
{
    const QString prefix = name + QLatin1Char(':');
    for (const QString &line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        // The first matching line wins; trimmed also drops a trailing '\r'. A missing field gives
        // an empty string, which then fails the comparison in OnFinished.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}

void PackageCheck::OnFinished(int exitCode, QProcess::ExitStatus status)
{
    const QByteArray output = m_process.readAllStandardOutput();
    if (status != QProcess::NormalExit || exitCode != 0) {
        const QString error = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        emit Finished(false, QStringLiteral("not a package: ") + error);
        return;
    }
    const QString name = Field(output, QStringLiteral("Package"));
    const QString version = Field(output, QStringLiteral("Version"));
    if (name != m_name || version != m_version) {
        emit Finished(false,
            QStringLiteral("package %1 %2 is not %3 %4").arg(name, version, m_name, m_version));
        return;
    }
    emit Finished(true, QString());
}

void PackageCheck::OnError(QProcess::ProcessError error)
{
    // A process that failed to start emits no finished, so this is its only report; other errors
    // still end in OnFinished.
    if (error != QProcess::FailedToStart)
        return;
    emit Finished(false, QStringLiteral("dpkg-deb could not be started"));
}
