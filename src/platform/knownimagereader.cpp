#include "knownimagereader.h"

namespace {

struct FormatSignature
{
    const char *format;
    const char *start;
    int length;
};

constexpr FormatSignature Signatures[] = {
    { "png", "\x89PNG\r\n\x1a\n", 8 },
    { "jpeg", "\xff\xd8\xff", 3 },
    { "ico", "\x00\x00\x01\x00", 4 },
};

QByteArray Canonical(const QByteArray &format)
{
    const QByteArray lower = format.toLower();
    return lower == "jpg" ? QByteArray("jpeg") : lower;
}

} // namespace

KnownImageReader::KnownImageReader(const QByteArray &bytes, const QByteArray &format)
{
    m_buffer.setData(bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    m_reader.setFormat(format);
    const QByteArray known = Signature(bytes);
    if (!known.isEmpty() && known == Canonical(format)) {
        m_reader.setFormat(known);
        m_reader.setAutoDetectImageFormat(false);
    }
}

QImage KnownImageReader::Read(const QByteArray &bytes, const QByteArray &format)
{
    KnownImageReader known(bytes, format);
    return known.Reader().read();
}

QByteArray KnownImageReader::Signature(const QByteArray &bytes)
{
    for (const FormatSignature &s : Signatures) {
        if (bytes.startsWith(QByteArray::fromRawData(s.start, s.length)))
            return s.format;
    }
    return {};
}
