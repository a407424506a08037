/*
 * Appends one JSON line per request to a journal file and can read it back or empty it. append
 * builds the JSON line before taking m_mutex, then writes it, streaming a binary body as base64 in
 * chunks. contents and clear take the same mutex, so neither sees half a line.
 */
#include "requestjournal.h"

#include <QFile>
#include <QIODevice>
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
    // With O_APPEND every write lands at the current end, also after clear has truncated the file.
    // Mode 0600 gives only the owner access.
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

namespace {

const qint64 kChunk = 48 * 1024; // a multiple of 3: the chunks' base64 joins without padding

bool hasControlCharacters(QIODevice *body)
{
    body->seek(0);
    while (!body->atEnd()) {
        const QByteArray chunk = body->read(kChunk);
        if (chunk.isEmpty())
            break;
        for (const char c : chunk)
            if (uchar(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
                return true;
    }
    return false;
}

} // namespace

qint64 RequestJournal::bufferBytes()
{
    // One raw chunk plus its base64 form: 48 KiB read and 64 KiB encoded, 112 KiB in all.
    return kChunk + (kChunk / 3) * 4;
}

void RequestJournal::append(QJsonObject entry, QIODevice *body, bool multipart)
{
    // The control-character scan reads the whole body once, so it is rewound before being read
    // again for the entry.
    const bool binary = multipart || hasControlCharacters(body);
    body->seek(0);
    if (!binary)
        entry.insert("body", QString::fromLatin1(body->readAll()));
    QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file)
        return;
    if (binary) {
        // the object without its closing brace, then the base64 member written chunk by chunk
        line.chop(1);
        // An entry with no members gets no leading comma: {} becomes {"bodyBase64":".
        line += entry.isEmpty() ? "\"bodyBase64\":\"" : ",\"bodyBase64\":\"";
        std::fwrite(line.constData(), 1, size_t(line.size()), m_file);
        while (!body->atEnd()) {
            const QByteArray chunk = body->read(kChunk).toBase64();
            if (chunk.isEmpty())
                break;
            std::fwrite(chunk.constData(), 1, size_t(chunk.size()), m_file);
        }
        line = "\"}";
    }
    line += '\n';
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
