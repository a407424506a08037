#include "requestjournal.h"

#include <QFile>
#include <QJsonDocument>

#include <fcntl.h>
#include <unistd.h>

RequestJournal::RequestJournal(const QString &path)
    : m_path(path)
{ }

RequestJournal::~RequestJournal()
{
    if (m_file)
        std::fclose(m_file);
}

bool RequestJournal::open(QString *error)
{
    const int fd = ::open(
        QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0)
        m_file = ::fdopen(fd, "a");
    if (!m_file) {
        if (fd >= 0)
            ::close(fd);
        *error = QStringLiteral("cannot open the request journal %1").arg(m_path);
        return false;
    }
    return true;
}

void RequestJournal::append(const QJsonObject &entry)
{
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file)
        return;
    std::fwrite(line.constData(), 1, size_t(line.size()), m_file);
    std::fflush(m_file);
}

QByteArray RequestJournal::contents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void RequestJournal::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file)
        ::ftruncate(::fileno(m_file), 0);
}
