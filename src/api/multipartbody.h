#pragma once

#include <QByteArrayList>
#include <QIODevice>

// A request body sent as its pieces one after the other, never joined: a large file part is
// not copied into a second block of its size. Read-only, with random access (a request sent
// again reads it from the start).
class MultipartBody : public QIODevice
{
    Q_OBJECT

public:
    explicit MultipartBody(const QByteArrayList &pieces, QObject *parent = nullptr);

    // Read-only and unbuffered; any other mode fails.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    // The body up to its first zero byte (the whole body when it has none).
    QByteArray UpToFirstZero() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArrayList m_pieces;
    qint64 m_size = 0;
};
