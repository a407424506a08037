#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

// Reads a picture of a format the program knows. With format detection on, Qt asks every
// image-format plugin about the bytes, and so loads them all, even when a format is named;
// when the bytes start with the signature of the named format (PNG, JPEG or ICO) detection is
// turned off and only that format's reader is used. Other bytes are read as a plain reader with
// the format named would read them.
class KnownImageReader
{
public:
    KnownImageReader(const QByteArray &bytes, const QByteArray &format);
    KnownImageReader(const KnownImageReader &) = delete;
    KnownImageReader &operator=(const KnownImageReader &) = delete;

    QImageReader &Reader() { return m_reader; }

    static QImage Read(const QByteArray &bytes, const QByteArray &format);
    // "png", "jpeg" or "ico" from the first bytes; empty for anything else.
    static QByteArray Signature(const QByteArray &bytes);

private:
    QBuffer m_buffer;
    QImageReader m_reader;
};
