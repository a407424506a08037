#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <mutex>

class QIODevice;

// The request journal: one JSON object per line (time, method, path, query, headers and the
// body, binary bodies as base64) in DATA/requests.jsonl, written before the answer is made.
class RequestJournal
{
public:
    explicit RequestJournal(const QString &path);
    ~RequestJournal();
    RequestJournal(const RequestJournal &) = delete;
    RequestJournal &operator=(const RequestJournal &) = delete;

    bool open(QString *error);
    // The entry with the body read from `body` (from its start): as text in "body", or as
    // "bodyBase64" when binary (always for multipart, else when it holds control characters).
    // A binary body is encoded in chunks straight into the file, never whole in memory.
    void append(QJsonObject entry, QIODevice *body, bool multipart);
    // Bytes of body the journal holds in memory at most while it writes a binary entry.
    static qint64 bufferBytes();
    QByteArray contents();
    void clear();
    QString path() const { return m_path; }

private:
    QString m_path;
    std::FILE *m_file = nullptr;
    std::mutex m_mutex;
};
