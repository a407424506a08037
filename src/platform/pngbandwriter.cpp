#include "pngbandwriter.h"

#include <QLoggingCategory>

#include <png.h>

#include <csetjmp>

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

struct PngBandWriter::Encoder
{
    png_structp png = nullptr;
    png_infop info = nullptr;
};

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), int(length));
}

void NoFlush(png_structp) { }

void ReportError(png_structp png, png_const_charp message)
{
    qCWarning(lcCapture) << "PNG encoding failed:" << message;
    png_longjmp(png, 1);
}

void ReportWarning(png_structp, png_const_charp message)
{
    qCDebug(lcCapture) << "PNG:" << message;
}

// Only plain data lives in the frames that can be left by the error jump.
bool StartPng(png_structp png, png_infop info, QByteArray *out, int width, int height, int level,
    bool subFilter)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    if (subFilter)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    // RGB32 rows are 0xffRRGGBB words: drop the top byte, put red first.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    return true;
}

bool WriteRows(png_structp png, const uchar *first, int count, int stride)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int y = 0; y < count; ++y)
        png_write_row(png, first + qsizetype(y) * stride);
    return true;
}

bool EndPng(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

} // namespace

PngBandWriter::PngBandWriter(const QSize &size, int level, RowFilter filter)
    : m_encoder(std::make_unique<Encoder>())
    , m_size(size)
{
    m_failed = size.isEmpty();
    if (m_failed)
        return;
    m_encoder->png
        = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportError, ReportWarning);
    if (m_encoder->png)
        m_encoder->info = png_create_info_struct(m_encoder->png);
    m_failed = !m_encoder->info
        || !StartPng(m_encoder->png, m_encoder->info, &m_bytes, size.width(), size.height(),
            qBound(0, level, 9), filter == RowFilter::Sub);
}

PngBandWriter::~PngBandWriter()
{
    if (m_encoder->png)
        png_destroy_write_struct(&m_encoder->png, m_encoder->info ? &m_encoder->info : nullptr);
}

bool PngBandWriter::AddRows(const QImage &rows)
{
    if (m_failed || rows.width() != m_size.width()
        || m_rowsWritten + rows.height() > m_size.height()) {
        m_failed = true;
        return false;
    }
    const bool plain
        = rows.format() == QImage::Format_RGB32 || rows.format() == QImage::Format_ARGB32;
    const QImage converted = plain ? QImage() : rows.convertToFormat(QImage::Format_RGB32);
    const QImage &source = plain ? rows : converted;
    if (!WriteRows(m_encoder->png, source.constBits(), source.height(), source.bytesPerLine())) {
        m_failed = true;
        return false;
    }
    m_rowsWritten += rows.height();
    return true;
}

QByteArray PngBandWriter::Finish()
{
    if (m_failed || m_rowsWritten != m_size.height() || !EndPng(m_encoder->png, m_encoder->info)) {
        m_failed = true;
        return QByteArray();
    }
    m_failed = true; // written: no more rows
    // The buffer grew in steps; the caller keeps only the file. Done here, on the encoding
    // thread, while the bytes are not shared (otherwise it would be a copy).
    m_bytes.squeeze();
    return std::exchange(m_bytes, QByteArray());
}
