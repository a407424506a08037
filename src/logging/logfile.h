#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QTimer>

#include <atomic>

// An append-only log file kept open. Entries gather in a buffer that is written FlushMs after
// the first of them, by Flush(), when the object goes, when the application ends and when the
// program dies of a crash signal or of SIGTERM, SIGINT or SIGHUP it does not handle. The file is
// private (0600 in a 0700 folder); it is opened again when it was removed or moved away, and
// emptied before an entry when it has grown past the size limit. Entries may come from any thread.
class LogFile
{
public:
    static constexpr int FlushMs = 1000;
    static constexpr int BufferSize = 64 * 1024;

    LogFile();
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Where the entries go from now on; what is pending goes to the former file first.
    void SetPath(const QString &path);
    QString Path() const;
    // Bytes; 0: no limit. An entry never exceeds the limit: a longer one is cut to it.
    void SetSizeLimit(qint64 bytes);
    void Append(const QByteArray &entry) { Append(entry.constData(), entry.size()); }
    void Append(const char *entry, qint64 size);
    void Flush();

    // Every log's pending entries.
    static void FlushAll();

private:
    static void FlushAllFromSignal(int signal);
    static void InstallCrashFlush();
    bool OpenLocked();
    void CloseLocked();
    void FlushLocked();
    void WriteLocked(const char *data, qint64 size);
    void ArmTimer();

    mutable QMutex m_mutex;
    QString m_path;
    QByteArray m_nativePath;
    std::atomic<int> m_fd { -1 };
    qint64 m_size = 0; // of the file, as far as we wrote it
    quint64 m_inode = 0; // of the open file
    quint64 m_device = 0;
    qint64 m_limit = 0;
    bool m_failed = false; // the last open or write failed (reported once)
    bool m_armed = false; // the flush timer runs or is on its way
    char m_buffer[BufferSize];
    // Complete entries in m_buffer; a signal handler writes exactly these.
    std::atomic<int> m_pending { 0 };
    QTimer m_timer;
};
