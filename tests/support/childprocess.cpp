/*
 * Runs a helper program for a test with stdout and stderr merged, optionally waits until it
 * listens on a port, and stops it when the object goes away.
 */
#include "childprocess.h"

#include "freeport.h"

#include <QDebug>
#include <QDir>

namespace kwtest {

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::start(const QString &program, const QStringList &args, quint16 readyPort,
    int timeoutMs, const QProcessEnvironment &env)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // An empty environment leaves the child with the one inherited from the test process.
    if (!env.isEmpty())
        m_process.setProcessEnvironment(env);
    m_process.start(program, args);
    if (!m_process.waitForStarted(timeoutMs)) {
        qWarning() << "could not start" << program << m_process.errorString();
        return false;
    }
    // A started process may not be listening yet, so readiness means the port accepts a
    // connection.
    if (readyPort != 0 && !WaitForPort(readyPort, timeoutMs)) {
        qWarning() << "no listener on port" << readyPort << "from" << program << output();
        return false;
    }
    return true;
}

void ChildProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A loaded machine can take a while to stop the servers' threads.
    if (!m_process.waitForFinished(15000)) {
        // Only after 15 seconds without exit; the bounded wait keeps stop from blocking
        // indefinitely.
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool ChildProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QByteArray ChildProcess::output()
{
    // readAll consumes what it returns, so bytes accumulate here and each call yields everything
    // printed so far.
    m_output += m_process.readAll();
    return m_output;
}

QString BuiltProgram(const QString &relativePath)
{
    const QString build = qEnvironmentVariable("KW_BUILD_DIR");
    return QDir(build).filePath(relativePath);
}

} // namespace kwtest
