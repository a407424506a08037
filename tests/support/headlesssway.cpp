/*
 * Starts and tears down a private headless sway compositor for tests and runs helper programs
 * against it. start writes a configuration into the object's temporary folder and prepares an
 * unprivileged user when the test runs as root. It then spawns sway through setpriv with a fixed
 * environment and polls until both sockets appear and swaymsg gets an answer. Those socket paths
 * feed environment(), which run() and command() use for every child program. stop, called by the
 * destructor and at the start of start, kills and reaps the process and clears the paths.
 */
#include "headlesssway.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kwtest {

namespace {

// Process-wide pointer read by KW_REQUIRE_SWAY; the main macro sets it after a successful start
// and resets it to null once the tests have run.
HeadlessSway *g_current = nullptr;
QString g_startError;

// Written before the caller's configuration text in every config file start produces.
const char BaseConfig[] = "xwayland disable\n"
                          "default_border none\n"
                          "default_floating_border none\n"
                          "focus_follows_mouse no\n";

} // namespace

HeadlessSway::~HeadlessSway()
{
    stop();
}

HeadlessSway *HeadlessSway::current()
{
    return g_current;
}

void HeadlessSway::setCurrent(HeadlessSway *sway)
{
    g_current = sway;
}

QString HeadlessSway::startError()
{
    return g_startError;
}

void HeadlessSway::setStartError(const QString &error)
{
    g_startError = error;
}

bool HeadlessSway::isInstalled()
{
    return !QStandardPaths::findExecutable("sway").isEmpty();
}

// As root: the test user (made with useradd when missing) and a runtime folder it owns.
bool HeadlessSway::PrepareUser(uid_t *uid, gid_t *gid)
{
    // A missing account is created once with useradd as a system user without a home or login
    // shell, then looked up again; later runs find it directly.
    passwd *user = getpwnam(TestUser);
    if (!user) {
        const QString useradd
            = QStandardPaths::findExecutable("useradd", { "/usr/sbin", "/sbin", "/usr/bin" });
        if (useradd.isEmpty()
            || QProcess::execute(useradd,
                   { "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", TestUser })
                != 0) {
            m_error = QStringLiteral("cannot create the user %1 to run sway").arg(TestUser);
            return false;
        }
        user = getpwnam(TestUser);
        if (!user) {
            m_error = QStringLiteral("the user %1 is missing").arg(TestUser);
            return false;
        }
    }
    *uid = user->pw_uid;
    *gid = user->pw_gid;
    // The folders above it belong to root: only the way through is needed.
    chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
    // start made the runtime folder 0700, so handing it to the test user gives sway a private
    // XDG_RUNTIME_DIR that root can still enter by path.
    if (chown(QFile::encodeName(m_runtimeDir).constData(), *uid, *gid) != 0) {
        m_error = QStringLiteral("cannot hand the runtime folder to %1").arg(TestUser);
        return false;
    }
    return true;
}

bool HeadlessSway::start(int outputs, const QString &config, int timeoutMs)
{
    // Stopping first lets start be called again on a running instance without leaving the earlier
    // process behind.
    stop();
    const QString sway = QStandardPaths::findExecutable("sway");
    if (!isInstalled()) {
        m_error = QStringLiteral("sway is not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_runtimeDir = m_dir.filePath("runtime");
    QDir().mkpath(m_runtimeDir);
    chmod(QFile::encodeName(m_runtimeDir).constData(), 0700);
    const QString configPath = m_dir.filePath("config");
    QFile configFile(configPath);
    // The caller's text follows BaseConfig with a trailing newline, so an empty config still
    // yields a complete file.
    if (!configFile.open(QIODevice::WriteOnly)
        || configFile.write(QByteArray(BaseConfig) + config.toUtf8() + '\n') < 0) {
        m_error = QStringLiteral("cannot write the sway configuration");
        return false;
    }
    configFile.close();
    // Readable by everyone because sway may run as the test user while the file belongs to the
    // test's own user.
    chmod(QFile::encodeName(configPath).constData(), 0644);

    // Sway goes with the test, even when the test is killed.
    QList<QByteArray> args { "setpriv", "--pdeathsig", "TERM" };
    // Only a root test switches identity; setpriv takes the numeric ids and drops supplementary
    // groups.
    if (geteuid() == 0) {
        uid_t uid = 0;
        gid_t gid = 0;
        if (!PrepareUser(&uid, &gid))
            return false;
        args << "--reuid=" + QByteArray::number(uint(uid))
             << "--regid=" + QByteArray::number(uint(gid)) << "--clear-groups";
    }
    // argv holds pointers into the buffers of args, so args must outlive the spawn call.
    args << QFile::encodeName(sway) << "-c" << QFile::encodeName(configPath);
    QVector<char *> argv;
    for (QByteArray &arg : args)
        argv << arg.data();
    argv << nullptr;
    // A fresh environment rather than the test's own, so no WAYLAND_DISPLAY or DISPLAY leaks in;
    // the WLR_ variables pick the headless backend, software rendering, no input devices and the
    // output count.
    QList<QByteArray> env { "PATH=/usr/local/bin:/usr/bin:/bin",
        "XDG_RUNTIME_DIR=" + QFile::encodeName(m_runtimeDir),
        "HOME=" + QFile::encodeName(m_runtimeDir), "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
        "WLR_LIBINPUT_NO_DEVICES=1", "WLR_HEADLESS_OUTPUTS=" + QByteArray::number(outputs) };
    QVector<char *> envp;
    for (QByteArray &entry : env)
        envp << entry.data();
    envp << nullptr;

    const QByteArray logPath = QFile::encodeName(m_dir.filePath("sway.log"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child before setpriv, so the log is opened with the test's identity;
    // stdout and stderr both go to it.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.constData(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawnp returns an errno value rather than setting errno, hence strerror on the result.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_error = QStringLiteral("cannot start sway: %1").arg(strerror(spawned));
        return false;
    }
    m_pid = pid;

    // Ready when both its Wayland and its command sockets are there and it answers.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // WNOHANG returns the pid only once sway has exited; the last 2000 bytes of its log then
        // give the reason.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            QFile log(QFile::decodeName(logPath));
            log.open(QIODevice::ReadOnly);
            m_error = QStringLiteral("sway stopped: %1")
                          .arg(QString::fromLocal8Bit(log.readAll().right(2000)));
            return false;
        }
        const QStringList ipc = QDir(m_runtimeDir).entryList({ "sway-ipc.*.sock" }, QDir::System);
        // Sway leaves wayland-N beside wayland-N.lock; the loop keeps the last name that is not a
        // lock, so from wayland-1 and wayland-1.lock it keeps wayland-1.
        const QStringList wayland = QDir(m_runtimeDir).entryList({ "wayland-*" }, QDir::System);
        QString socket;
        for (const QString &name : wayland) {
            if (!name.endsWith(".lock"))
                socket = name;
        }
        if (!ipc.isEmpty() && !socket.isEmpty()) {
            m_waylandDisplay = QFile::encodeName(QDir(m_runtimeDir).filePath(socket));
            m_swaySocket = QFile::encodeName(QDir(m_runtimeDir).filePath(ipc.first()));
            // Sockets can exist before sway serves requests, so a successful get_outputs is the
            // real readiness test; otherwise retry after 50 ms.
            if (run("swaymsg", { "-t", "get_outputs" }) == 0)
                return true;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("sway did not start in time");
    stop();
    return false;
}

void HeadlessSway::stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // Blocks until sway is reaped, retrying when a signal interrupts waitpid, so no zombie
    // outlives the object.
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    m_pid = -1;
    m_waylandDisplay.clear();
    m_swaySocket.clear();
}

QProcessEnvironment HeadlessSway::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WAYLAND_DISPLAY", QFile::decodeName(m_waylandDisplay));
    env.insert("SWAYSOCK", QFile::decodeName(m_swaySocket));
    // Removing DISPLAY keeps X-capable tools from choosing an X server over this sway.
    env.remove("DISPLAY");
    return env;
}

int HeadlessSway::run(
    const QString &program, const QStringList &arguments, QByteArray *output, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started; both cases yield
    // -1 after a bounded kill.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = process.readAll();
    // A crash also counts as -1, so callers can test for 0 alone.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool HeadlessSway::command(const QString &command) const
{
    QByteArray output;
    // swaymsg can exit 0 while reporting a rejected command in its JSON reply, so the text is
    // checked as well.
    return run("swaymsg", { command }, &output) == 0 && !output.contains("\"success\": false");
}

} // namespace kwtest
