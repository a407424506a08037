/*
 * Starts a private Xvfb that chooses its own display number and reports it through a pipe, and
 * stops it by signal and reap. start runs stop first, spawns the server with fd 3 as the pipe's
 * write end, and reads the number back until a newline or timeoutMs.
 */
#include "privatexvfb.h"

#include <QElapsedTimer>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace kwtest {

PrivateXvfb::~PrivateXvfb()
{
    stop();
}

bool PrivateXvfb::start(const QStringList &arguments, int timeoutMs)
{
    stop();
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; dup2 onto fd 3 yields a copy without that
    // flag, so only fd 3 survives exec.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // The write end goes to the server, which writes the display number there once it is ready.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devNull, 1);
    posix_spawn_file_actions_adddup2(&actions, devNull, 2);

    QList<QByteArray> args { "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "+extension",
        "XInputExtension", "+extension", "MIT-SCREEN-SAVER" };
    for (const QString &argument : arguments)
        args << argument.toLocal8Bit();
    QVector<char *> argv;
    for (QByteArray &arg : args)
        argv << arg.data();
    argv << nullptr;

    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets read see end-of-file if the server dies before writing.
    close(fds[1]);
    close(devNull);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    m_pid = pid;

    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    pollfd reader { fds[0], POLLIN, 0 };
    while (!number.endsWith('\n') && clock.elapsed() < timeoutMs) {
        // The 100 ms poll timeout lets the loop recheck the clock.
        if (poll(&reader, 1, 100) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = read(fds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        number.append(buffer, int(got));
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        stop();
        return false;
    }
    // A line such as 5 followed by a newline becomes :5.
    m_display = ':' + number.trimmed();
    return true;
}

void PrivateXvfb::stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    m_pid = -1;
    m_display.clear();
}

} // namespace kwtest
