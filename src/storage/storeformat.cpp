#include "storeformat.h"

#include <QtEndian>

#include <algorithm>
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

// Offset of the first record mark, live or sent, in data; available when there is none.
qint64 NextMark(const char *data, qint64 available)
{
    const QByteArray rest = QByteArray::fromRawData(data, int(available));
    qint64 next = available;
    for (const char *mark : { StoreFormat::RecordMark, StoreFormat::SentMark }) {
        const int at = rest.indexOf(mark);
        if (at >= 0)
            next = std::min<qint64>(next, at);
    }
    return next;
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

qint64 StoreFormat::PngSize(const char *data, qint64 available)
{
    if (available < PngSignatureSize || !StartsAsPng(data, PngSignatureSize))
        return -1;
    qint64 pos = PngSignatureSize;
    while (pos + 8 <= available) {
        const quint32 length = qFromBigEndian<quint32>(data + pos);
        if (length > 0x7fffffffu)
            return -1;
        const char *type = data + pos + 4;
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
    SCAN scan;
    scan.size = size;
    if (size < DataStart) {
        const QByteArray empty = HeaderBytes(0);
        scan.headerCut = size > 0 && std::memcmp(data, empty.constData(), size_t(size)) == 0;
        return scan;
    }
    if (std::memcmp(data, Header, HeaderSize) != 0)
        return scan;
    scan.headerValid = true;
    scan.count = ReadNumber(data + HeaderSize, CountWidth, &scan.countValid);
    scan.validEnd = DataStart;

    qint64 pos = DataStart;
    for (int i = 0; i < scan.count; ++i) {
        if (pos + RecordHeadSize > size)
            break;
        const bool live = std::memcmp(data + pos, RecordMark, MarkSize) == 0;
        if (!live && std::memcmp(data + pos, SentMark, MarkSize) != 0)
            break;
        RECORD record;
        record.offset = pos;
        record.imageOffset = pos + RecordHeadSize;
        const char *image = data + record.imageOffset;
        const qint64 available = size - record.imageOffset;
        if (StartsAsPng(image, available)) {
            record.imageSize = PngSize(image, available);
            if (record.imageSize < 0)
                break; // cut short or damaged
        } else {
            // Not a PNG: the image runs up to the next record or the end of the file.
            record.imageSize = NextMark(image, available);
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
