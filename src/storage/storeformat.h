#pragma once

#include "screenshotinfo.h"

#include <QByteArray>
#include <QVector>

// The offline store file: "OFFLINESTORAGE", a six-digit record count, then the records, each
// "IMGHDR", fixed-width Latin-1 fields and the PNG bytes. A record's image ends where its PNG
// ends (the IEND chunk), so image bytes never split a record. A record whose mark was turned
// into "IMGSNT" has been uploaded and is skipped (the count still includes it); that is how an
// upload is taken out when the disk has no room for a rewritten copy.
class StoreFormat
{
public:
    static constexpr char Header[] = "OFFLINESTORAGE";
    static constexpr int HeaderSize = 14;
    static constexpr int CountWidth = 6;
    static constexpr int DataStart = HeaderSize + CountWidth;
    static constexpr char RecordMark[] = "IMGHDR";
    static constexpr char SentMark[] = "IMGSNT";
    static constexpr int MarkSize = 6;
    static constexpr int NumberWidth = 6;
    static constexpr int TextWidth = 255;
    static constexpr int DateTimeWidth = 12;
    static constexpr int RecordHeadSize
        = MarkSize + NumberWidth + TextWidth + DateTimeWidth + TextWidth + 2 * NumberWidth;
    static constexpr int MaxNumber = 999999;

    // Where one complete record lies in the file.
    struct RECORD
    {
        qint64 offset = 0;
        qint64 imageOffset = 0;
        qint64 imageSize = 0;
        qint64 end() const { return imageOffset + imageSize; }
    };

    // What a file holds: the complete records up to the first damage.
    struct SCAN
    {
        bool headerValid = false;
        bool countValid = false;
        int count = 0; // as the header says
        QVector<RECORD> records; // not yet uploaded
        int sent = 0; // records marked as uploaded
        bool headerCut = false; // a file that ends inside the header of an empty store
        qint64 validEnd = 0; // end of the last complete record (of the header when none)
        qint64 size = 0;
        // Anything in the file beyond what reads back cleanly.
        bool damaged() const
        {
            return size > 0
                && (!headerValid || !countValid || records.size() + sent < count
                    || validEnd != size);
        }
        // Damage that an interrupted write leaves and nothing acknowledged depends on: a header
        // cut short, or bytes after the counted records (a record whose count was not written).
        bool interrupted() const
        {
            return headerCut
                || (headerValid && countValid && records.size() + sent == count && validEnd < size);
        }
        // Records in the file, uploaded ones included.
        int total() const { return records.size() + sent; }
    };

    static QByteArray CountField(int count);
    static QByteArray HeaderBytes(int count);
    // The record without its image: mark and fixed fields, texts cut and numbers clamped.
    static QByteArray EncodeRecordHead(const SCREENSHOT_INFO &info);
    static SCAN Scan(const char *data, qint64 size);
    static SCREENSHOT_INFO DecodeRecord(const char *data, const RECORD &record);
    // Size of the PNG at the start of data (signature up to the end of IEND), or -1 when data
    // does not start with a whole PNG.
    static qint64 PngSize(const char *data, qint64 available);
    static bool StartsAsPng(const char *data, qint64 available);
};
