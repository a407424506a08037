#pragma once

#include <QByteArray>
#include <QPair>

// A 128-bit digest that tells whether an answer (or any bytes) is the same as one seen before:
// two 64-bit hashes of the xxHash64 kind with different seeds. Not for security, for equality;
// about a tenth of the instructions of SHA-1 per byte.
QByteArray AnswerDigest(const char *data, qsizetype size);
// The same digest as two numbers, for keys kept by the thousand.
QPair<quint64, quint64> AnswerDigestPair(const char *data, qsizetype size);

inline QByteArray AnswerDigest(const QByteArray &bytes)
{
    return AnswerDigest(bytes.constData(), bytes.size());
}
