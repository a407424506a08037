#pragma once

#include "screenshotinfo.h"

#include <QByteArray>
#include <QVector>

class QFile;
class QIODevice;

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

    // A store's bytes by offset: one block in memory, or a file read a window at a time, so
    // that a scan never holds or maps more than a small part of a large store.
    class Reader
    {
    public:
        virtual ~Reader() = default;
        virtual qint64 Size() const = 0;
        // The length bytes at offset, valid until the next call; nullptr when they cannot all
        // be read.
        virtual const char *At(qint64 offset, qint64 length) = 0;
    };

    class MemoryReader : public Reader
    {
    public:
        MemoryReader(const char *data, qint64 size)
            : m_data(data)
            , m_size(size)
        { }
        qint64 Size() const override { return m_size; }
        const char *At(qint64 offset, qint64 length) override;

    private:
        const char *m_data;
        qint64 m_size;
    };

    // Reads an open file through one window of WindowSize bytes (more when a single read asks
    // for more); the file's size is taken when the reader is made.
    class FileReader : public Reader
    {
    public:
        static constexpr qint64 WindowSize = 64 * 1024;
        explicit FileReader(QFile &file);
        qint64 Size() const override { return m_size; }
        const char *At(qint64 offset, qint64 length) override;
        // The length bytes at offset as a block of their own; empty when they cannot be read.
        QByteArray Copy(qint64 offset, qint64 length);
        // Writes the bytes from offset up to end to out, a window at a time.
        bool CopyTo(QIODevice &out, qint64 offset, qint64 end);

    private:
        QFile &m_file;
        qint64 m_size = 0;
        QByteArray m_window;
        qint64 m_windowStart = 0;
        qint64 m_windowLength = 0;
    };

    static QByteArray CountField(int count);
    static QByteArray HeaderBytes(int count);
    // The record without its image: mark and fixed fields, texts cut and numbers clamped.
    static QByteArray EncodeRecordHead(const SCREENSHOT_INFO &info);
    static SCAN Scan(const char *data, qint64 size);
    // Reads the record heads, the PNG chunk heads and, for an image that is no PNG, the bytes
    // up to the next record: not the PNG data.
    static SCAN Scan(Reader &reader);
    static SCREENSHOT_INFO DecodeRecord(const char *data, const RECORD &record);
    // Size of the PNG at the start of data (signature up to the end of IEND), or -1 when data
    // does not start with a whole PNG.
    static qint64 PngSize(const char *data, qint64 available);
    // The same for the PNG at offset, up to the end of what reader holds.
    static qint64 PngSize(Reader &reader, qint64 offset);
    static bool StartsAsPng(const char *data, qint64 available);
};
