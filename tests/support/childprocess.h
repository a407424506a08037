#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kwtest {

// A program started by a test and stopped (SIGTERM, then SIGKILL) when the object goes away.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts the program; when readyPort is not 0, waits until that port accepts connections.
    bool start(const QString &program, const QStringList &args, quint16 readyPort = 0,
        int timeoutMs = 15000, const QProcessEnvironment &env = QProcessEnvironment());
    void stop();
    bool isRunning() const;
    QByteArray output();
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Path of a program built in this build tree (relative to the build folder).
QString BuiltProgram(const QString &relativePath);

} // namespace kwtest
