#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <mutex>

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
    void append(const QJsonObject &entry);
    QByteArray contents();
    void clear();
    QString path() const { return m_path; }

private:
    QString m_path;
    std::FILE *m_file = nullptr;
    std::mutex m_mutex;
};
