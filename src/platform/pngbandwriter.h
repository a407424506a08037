#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

// A PNG (8 bit RGB) written row by row as the rows arrive, into memory. The rows come in order,
// top to bottom, as RGB32 or ARGB32 (alpha is dropped); other formats are converted.
class PngBandWriter
{
public:
    // The filter of each row before compression: Sub alone is two to three times faster than
    // trying every filter per row, for about the same bytes on desktops (bench_capture levels).
    enum class RowFilter { Sub, Adaptive };

    // zlib `level` 0 (store) .. 9 (smallest).
    PngBandWriter(const QSize &size, int level, RowFilter filter = RowFilter::Sub);
    ~PngBandWriter();
    PngBandWriter(const PngBandWriter &) = delete;
    PngBandWriter &operator=(const PngBandWriter &) = delete;

    // The next rows; false once anything failed or when they would run past the picture.
    bool AddRows(const QImage &rows);
    // The next row: width() words 0xAARRGGBB (alpha is dropped). Same results as AddRows.
    bool AddRow(const QRgb *pixels);
    // The whole file, without spare capacity; empty unless every row was written.
    QByteArray Finish();
    // Drops what was written and starts a new file as the constructor does, keeping the zlib
    // stream and the row buffers: the same bytes as a new writer, without allocating and
    // touching them again. An empty size only lets go of the file's bytes.
    void Restart(const QSize &size, int level, RowFilter filter = RowFilter::Sub);

private:
    struct Encoder;
    bool Deflate(int flush);
    void Fail(const char *message);

    std::unique_ptr<Encoder> m_encoder;
    QSize m_size;
    int m_rowsWritten = 0;
    bool m_failed = false;
    QByteArray m_bytes;
};
