#include "logfile.h"

#include "settingsprovider.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLogging, "kw.logging")

namespace {

constexpr int MaxLogs = 32;
// Crash signals, then those that end the program unless it handles them (taken only then).
constexpr int CrashSignals[]
    = { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP };
constexpr int FirstEndSignal = 5;
constexpr int CrashSignalCount = int(sizeof(CrashSignals) / sizeof(CrashSignals[0]));

// The open logs, read without a lock by the crash handler.
std::atomic<LogFile *> g_logs[MaxLogs];
QMutex g_logsMutex; // guards adding, removing and FlushAll()
struct sigaction g_previous[CrashSignalCount];

// write(2) until all is written; false on an error.
bool WriteAll(int fd, const char *data, qint64 size, qint64 *written)
{
    *written = 0;
    while (*written < size) {
        const ssize_t n = ::write(fd, data + *written, size_t(size - *written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        *written += n;
    }
    return true;
}

} // namespace

LogFile::LogFile()
{
    InstallCrashFlush();
    m_timer.setSingleShot(true);
    // Qt's default type keeps writes at least 0.95 s apart; whole-second rounding would not.
    m_timer.setInterval(FlushMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Flush(); });
    if (QCoreApplication *app = QCoreApplication::instance())
        if (m_timer.thread() != app->thread())
            m_timer.moveToThread(app->thread());
    QMutexLocker lock(&g_logsMutex);
    for (std::atomic<LogFile *> &slot : g_logs) {
        if (!slot.load()) {
            slot.store(this);
            break;
        }
    }
}

LogFile::~LogFile()
{
    {
        QMutexLocker lock(&g_logsMutex);
        for (std::atomic<LogFile *> &slot : g_logs)
            if (slot.load() == this)
                slot.store(nullptr);
    }
    QMutexLocker lock(&m_mutex);
    FlushLocked();
    CloseLocked();
}

void LogFile::SetPath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    if (path == m_path)
        return;
    FlushLocked();
    CloseLocked();
    m_path = path;
    m_nativePath = QFile::encodeName(path);
    m_failed = false;
}

QString LogFile::Path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void LogFile::SetSizeLimit(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_limit = qMax<qint64>(bytes, 0);
}

void LogFile::Append(const char *entry, qint64 size)
{
    QMutexLocker lock(&m_mutex);
    if (m_path.isEmpty())
        return;
    if (m_limit > 0) {
        struct stat st = {};
        // Past the limit by our own count: the file may have been emptied or moved away since
        // the last flush. (A flush looks at the file anyway; growth by others is found there.)
        if (m_size + m_pending > m_limit && m_fd >= 0 && ::fstat(m_fd, &st) == 0)
            m_size = st.st_size;
        size = qMin(size, m_limit);
        // The file past its limit is emptied before the entry, pending entries with it.
        if (m_size + m_pending > m_limit) {
            m_pending.store(0);
            if (m_fd < 0 || ::ftruncate(m_fd, 0) == 0)
                m_size = 0;
        }
    }
    if (m_pending + size > BufferSize)
        FlushLocked();
    if (size > BufferSize) {
        if (m_fd >= 0 || OpenLocked())
            WriteLocked(entry, size);
        return;
    }
    const int start = m_pending.load();
    memcpy(m_buffer + start, entry, size_t(size));
    m_pending.store(start + int(size), std::memory_order_release);
    if (!m_armed) {
        m_armed = true;
        ArmTimer();
    }
}

void LogFile::Flush()
{
    QMutexLocker lock(&m_mutex);
    m_armed = false;
    FlushLocked();
}

void LogFile::FlushAll()
{
    QMutexLocker lock(&g_logsMutex);
    for (std::atomic<LogFile *> &slot : g_logs)
        if (LogFile *log = slot.load())
            log->Flush();
}

void LogFile::ArmTimer()
{
    if (QThread::currentThread() == m_timer.thread())
        m_timer.start();
    else
        QMetaObject::invokeMethod(&m_timer, "start", Qt::QueuedConnection);
}

// Made when the first entries are written, so that a log that exists has them.
bool LogFile::OpenLocked()
{
    if (m_path.isEmpty())
        return false;
    SettingsProvider::MakePrivateFolder(QFileInfo(m_path).absolutePath());
    const int fd
        = ::open(m_nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (!m_failed)
            qCWarning(lcLogging) << "Cannot open the log" << m_path << ":" << strerror(errno);
        m_failed = true;
        return false;
    }
    // A file left by an older version may be open to others.
    SettingsProvider::MakePrivateFile(m_path);
    struct stat st = {};
    const bool known = ::fstat(fd, &st) == 0;
    m_size = known ? qint64(st.st_size) : 0;
    // Unknown: the next flush opens the file again.
    m_inode = known ? st.st_ino : 0;
    m_device = known ? st.st_dev : 0;
    m_fd.store(fd);
    return true;
}

void LogFile::CloseLocked()
{
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void LogFile::FlushLocked()
{
    const int pending = m_pending.load();
    if (pending == 0)
        return;
    // A file removed or moved away under the program is made again. While the name still
    // leads to the open file, its size is the open file's.
    struct stat named = {};
    if (m_fd >= 0
        && (::stat(m_nativePath.constData(), &named) != 0 || named.st_ino != m_inode
            || named.st_dev != m_device))
        CloseLocked();
    else if (m_fd >= 0)
        m_size = named.st_size;
    if (m_fd < 0 && !OpenLocked()) {
        m_pending.store(0);
        return;
    }
    if (m_limit > 0 && m_size > m_limit && ::ftruncate(m_fd, 0) == 0)
        m_size = 0;
    WriteLocked(m_buffer, pending);
    m_pending.store(0);
}

void LogFile::WriteLocked(const char *data, qint64 size)
{
    qint64 written = 0;
    const bool done = WriteAll(m_fd, data, size, &written);
    m_size += written;
    if (!done && !m_failed)
        qCWarning(lcLogging) << "Cannot write the log" << m_path << ":" << strerror(errno);
    m_failed = !done;
}

void LogFile::InstallCrashFlush()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action
        {
        };
        action.sa_handler = FlushAllFromSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        for (int i = 0; i < CrashSignalCount; ++i) {
            if (i >= FirstEndSignal) {
                sigaction(CrashSignals[i], nullptr, &g_previous[i]);
                if (g_previous[i].sa_handler != SIG_DFL)
                    continue;
            }
            sigaction(CrashSignals[i], &action, &g_previous[i]);
        }
        qAddPostRoutine(FlushAll);
        std::atexit(FlushAll);
    });
}

// Only write(2) on what is complete in each buffer; then the handler there was before.
void LogFile::FlushAllFromSignal(int signal)
{
    const int savedErrno = errno;
    for (std::atomic<LogFile *> &slot : g_logs) {
        LogFile *log = slot.load();
        if (!log)
            continue;
        const int pending = log->m_pending.exchange(0, std::memory_order_acquire);
        if (pending <= 0)
            continue;
        int fd = log->m_fd.load();
        if (fd < 0)
            fd = ::open(
                log->m_nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        qint64 written = 0;
        if (fd >= 0)
            WriteAll(fd, log->m_buffer, pending, &written);
    }
    for (int i = 0; i < CrashSignalCount; ++i) {
        if (CrashSignals[i] == signal) {
            sigaction(signal, &g_previous[i], nullptr);
            break;
        }
    }
    errno = savedErrno;
    // Delivered once this handler returns, to the handler (or default action) before it.
    raise(signal);
}
