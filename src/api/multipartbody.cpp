/*
 * Serves a list of byte blocks as one read-only, random-access device without joining them. The
 * constructor sums the block sizes for size(). Each read maps the current position onto the
 * blocks, skipping whole pieces until the offset falls inside one, then copies across block
 * boundaries.
 */
#include "multipartbody.h"

#include <cstring>

MultipartBody::MultipartBody(const QByteArrayList &pieces, QObject *parent)
    : QIODevice(parent)
    , m_pieces(pieces)
{
    for (const QByteArray &piece : m_pieces)
        m_size += piece.size();
}

bool MultipartBody::open(OpenMode mode)
{
    if ((mode & ~Unbuffered) != ReadOnly)
        return false;
    return QIODevice::open(mode | Unbuffered);
}

QByteArray MultipartBody::UpToFirstZero() const
{
    QByteArray text;
    for (const QByteArray &piece : m_pieces) {
        const int zero = piece.indexOf('\0');
        if (zero >= 0)
            return text + piece.left(zero);
        text += piece;
    }
    return text;
}

qint64 MultipartBody::readData(char *data, qint64 maxSize)
{
    // Unbuffered: pos() is where this read starts.
    qint64 skip = pos();
    qint64 done = 0;
    for (const QByteArray &piece : qAsConst(m_pieces)) {
        if (done == maxSize)
            break;
        // Example: with pieces of 3 and 5 bytes and pos 4, the first piece is skipped (skip
        // becomes 1), and copying starts at byte 1 of the second.
        if (skip >= piece.size()) {
            skip -= piece.size();
            continue;
        }
        const qint64 count = qMin(maxSize - done, piece.size() - skip);
        std::memcpy(data + done, piece.constData() + skip, size_t(count));
        done += count;
        skip = 0;
    }
    return done;
}

qint64 MultipartBody::writeData(const char *, qint64)
{
    return -1;
}
