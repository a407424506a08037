#include "storeformat.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int PngSignatureSize = 8;

QByteArray Number(qint64 value, int width)
{
    qint64 max = 1;
    for (int i = 0; i < width; ++i)
        max *= 10;
    value = std::clamp<qint64>(value, 0, max - 1);
    return QByteArray::number(value).rightJustified(width, '0');
}

QByteArray Text(const QString &text)
{
    return text.left(StoreFormat::TextWidth)
        .toLatin1()
        .leftJustified(StoreFormat::TextWidth, ' ', true);
}

int ReadNumber(const char *data, int width, bool *ok = nullptr)
{
    bool valid = false;
    const int value = QByteArray(data, width).toInt(&valid);
    if (ok)
        *ok = valid && value >= 0;
    return valid && value >= 0 ? value : 0;
}

QString ReadText(const char *data)
{
    return QString::fromLatin1(data, StoreFormat::TextWidth).trimmed();
}

// Offset of the first record mark, live or sent, in the available bytes from offset; available
// when there is none. Searched a window at a time; windows overlap by a mark's length less one,
// so a mark across a window's end is found whole in the next one.
qint64 NextMark(StoreFormat::Reader &reader, qint64 offset, qint64 available)
{
    constexpr qint64 Window = StoreFormat::FileReader::WindowSize;
    for (qint64 start = 0; start < available; start += Window - (StoreFormat::MarkSize - 1)) {
        const qint64 length = std::min(Window, available - start);
        const char *data = reader.At(offset + start, length);
        if (!data)
            break;
        const QByteArray window = QByteArray::fromRawData(data, int(length));
        qint64 next = -1;
        for (const char *mark : { StoreFormat::RecordMark, StoreFormat::SentMark }) {
            const int at = window.indexOf(mark);
            if (at >= 0 && (next < 0 || at < next))
                next = at;
        }
        if (next >= 0)
            return start + next;
        if (start + length == available)
            break;
    }
    return available;
}

} // namespace

QByteArray StoreFormat::CountField(int count)
{
    return Number(count, CountWidth);
}

QByteArray StoreFormat::HeaderBytes(int count)
{
    return QByteArray(Header) + CountField(count);
}

QByteArray StoreFormat::EncodeRecordHead(const SCREENSHOT_INFO &info)
{
    QByteArray head;
    head.reserve(RecordHeadSize);
    head += RecordMark;
    head += Number(info.teamRoomId, NumberWidth);
    head += Text(info.memo);
    head += Number(info.date.day(), 2) + Number(info.date.month(), 2) + Number(info.date.year(), 4)
        + Number(info.time.hour(), 2) + Number(info.time.minute(), 2);
    head += Text(info.activeWindowTitle);
    head += Number(info.keyboardTotal, NumberWidth) + Number(info.mouseTotal, NumberWidth);
    return head;
}

bool StoreFormat::StartsAsPng(const char *data, qint64 available)
{
    const qint64 n = std::min<qint64>(available, PngSignatureSize);
    return std::memcmp(data, PngSignature, size_t(n)) == 0;
}

const char *StoreFormat::MemoryReader::At(qint64 offset, qint64 length)
{
    if (offset < 0 || length < 0 || offset + length > m_size)
        return nullptr;
    return m_data ? m_data + offset : "";
}

StoreFormat::FileReader::FileReader(QFile &file)
    : m_file(file)
    , m_size(file.size())
{ }

const char *StoreFormat::FileReader::At(qint64 offset, qint64 length)
{
    if (offset < 0 || length < 0 || offset + length > m_size)
        return nullptr;
    if (offset >= m_windowStart && offset + length <= m_windowStart + m_windowLength)
        return m_window.constData() + (offset - m_windowStart);
    const qint64 wanted = std::min(std::max(length, WindowSize), m_size - offset);
    if (m_window.size() < wanted)
        m_window.resize(int(wanted));
    m_windowStart = offset;
    m_windowLength = 0;
    if (!m_file.seek(offset))
        return nullptr;
    const qint64 got = m_file.read(m_window.data(), wanted);
    if (got < length)
        return nullptr;
    m_windowLength = got;
    return m_window.constData();
}

QByteArray StoreFormat::FileReader::Copy(qint64 offset, qint64 length)
{
    if (offset < 0 || length < 0 || offset + length > m_size || length > INT_MAX)
        return QByteArray();
    QByteArray bytes(int(length), Qt::Uninitialized);
    if (!m_file.seek(offset) || m_file.read(bytes.data(), length) != length)
        return QByteArray();
    return bytes;
}

bool StoreFormat::FileReader::CopyTo(QIODevice &out, qint64 offset, qint64 end)
{
    for (qint64 pos = offset; pos < end; pos += WindowSize) {
        const qint64 length = std::min(WindowSize, end - pos);
        const char *data = At(pos, length);
        if (!data || out.write(data, length) != length)
            return false;
    }
    return true;
}

qint64 StoreFormat::PngSize(const char *data, qint64 available)
{
    MemoryReader reader(data, available);
    return PngSize(reader, 0);
}

qint64 StoreFormat::PngSize(Reader &reader, qint64 offset)
{
    const qint64 available = reader.Size() - offset;
    const char *signature = reader.At(offset, PngSignatureSize);
    if (available < PngSignatureSize || !signature || !StartsAsPng(signature, PngSignatureSize))
        return -1;
    qint64 pos = PngSignatureSize;
    while (pos + 8 <= available) {
        const char *head = reader.At(offset + pos, 8);
        if (!head)
            return -1;
        const quint32 length = qFromBigEndian<quint32>(head);
        if (length > 0x7fffffffu)
            return -1;
        const char *type = head + 4;
        for (int i = 0; i < 4; ++i) {
            const char c = type[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return -1;
        }
        const qint64 chunkEnd = pos + 12 + qint64(length);
        if (chunkEnd > available)
            return -1;
        if (std::memcmp(type, "IEND", 4) == 0)
            return chunkEnd;
        pos = chunkEnd;
    }
    return -1;
}

StoreFormat::SCAN StoreFormat::Scan(const char *data, qint64 size)
{
    MemoryReader reader(data, size);
    return Scan(reader);
}

StoreFormat::SCAN StoreFormat::Scan(Reader &reader)
{
    SCAN scan;
    const qint64 size = reader.Size();
    scan.size = size;
    if (size < DataStart) {
        const QByteArray empty = HeaderBytes(0);
        const char *data = reader.At(0, size);
        scan.headerCut
            = size > 0 && data && std::memcmp(data, empty.constData(), size_t(size)) == 0;
        return scan;
    }
    const char *header = reader.At(0, DataStart);
    if (!header || std::memcmp(header, Header, HeaderSize) != 0)
        return scan;
    scan.headerValid = true;
    scan.count = ReadNumber(header + HeaderSize, CountWidth, &scan.countValid);
    scan.validEnd = DataStart;

    qint64 pos = DataStart;
    for (int i = 0; i < scan.count; ++i) {
        if (pos + RecordHeadSize > size)
            break;
        const char *mark = reader.At(pos, MarkSize);
        if (!mark)
            break;
        const bool live = std::memcmp(mark, RecordMark, MarkSize) == 0;
        if (!live && std::memcmp(mark, SentMark, MarkSize) != 0)
            break;
        RECORD record;
        record.offset = pos;
        record.imageOffset = pos + RecordHeadSize;
        const qint64 available = size - record.imageOffset;
        const char *image = reader.At(record.imageOffset, std::min<qint64>(available, 8));
        if (!image)
            break;
        if (StartsAsPng(image, available)) {
            record.imageSize = PngSize(reader, record.imageOffset);
            if (record.imageSize < 0)
                break; // cut short or damaged
        } else {
            // Not a PNG: the image runs up to the next record or the end of the file.
            record.imageSize = NextMark(reader, record.imageOffset, available);
        }
        if (live)
            scan.records.append(record);
        else
            ++scan.sent;
        pos = record.end();
        scan.validEnd = pos;
    }
    return scan;
}

SCREENSHOT_INFO StoreFormat::DecodeRecord(const char *data, const RECORD &record)
{
    SCREENSHOT_INFO info;
    const char *p = data + record.offset + MarkSize;
    info.teamRoomId = ReadNumber(p, NumberWidth);
    p += NumberWidth;
    info.memo = ReadText(p);
    p += TextWidth;
    info.date = QDate(ReadNumber(p + 4, 4), ReadNumber(p + 2, 2), ReadNumber(p, 2));
    info.time = QTime(ReadNumber(p + 8, 2), ReadNumber(p + 10, 2), 0);
    p += DateTimeWidth;
    info.activeWindowTitle = ReadText(p);
    p += TextWidth;
    info.keyboardTotal = ReadNumber(p, NumberWidth);
    info.mouseTotal = ReadNumber(p + NumberWidth, NumberWidth);
    info.pngBytes = QByteArray(data + record.imageOffset, int(record.imageSize));
    return info;
}
