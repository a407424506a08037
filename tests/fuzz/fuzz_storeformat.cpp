// Any store file: scanning and decoding stay inside the bytes and find consecutive records.
#include "storeformat.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv); // a decoded record holds a picture
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const StoreFormat::SCAN scan = StoreFormat::Scan(bytes, qint64(size));
    qint64 end = StoreFormat::DataStart;
    for (const StoreFormat::RECORD &record : scan.records) {
        if (record.offset < end || record.end() > qint64(size) || record.imageSize < 0)
            abort();
        end = record.end();
        StoreFormat::DecodeRecord(bytes, record);
    }
    if (scan.validEnd > qint64(size) || (scan.interrupted() && !scan.damaged()))
        abort();
    StoreFormat::PngSize(bytes, qint64(size));
    return 0;
}
