#include "previewscaler.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

PreviewScaler::PreviewScaler(const QSize &source, const QSize &box)
    : m_source(source)
    , m_target(PreviewSize(source, box))
{
    if (m_target.isEmpty())
        return;
    // Preview column c covers the source columns [m_columnEnd[c - 1], m_columnEnd[c]).
    m_columnEnd.assign(size_t(m_target.width()), 0);
    for (int x = 0; x < source.width(); ++x)
        m_columnEnd[size_t(qint64(x) * m_target.width() / source.width())] = x + 1;
    for (size_t c = 1; c < m_columnEnd.size(); ++c)
        m_columnEnd[c] = qMax(m_columnEnd[c], m_columnEnd[c - 1]);
    m_sums.assign(size_t(m_target.width()) * 4, 0);
    m_redBlue.assign(size_t(source.width()), 0);
    m_green.assign(size_t(source.width()), 0);
    m_result = QImage(m_target, QImage::Format_RGB32);
}

QSize PreviewScaler::PreviewSize(const QSize &source, const QSize &box)
{
    if (source.isEmpty() || box.isEmpty())
        return QSize();
    if (source.width() <= box.width() && source.height() <= box.height())
        return source;
    const QSize fitted = source.scaled(box, Qt::KeepAspectRatio);
    return QSize(qMax(1, fitted.width()), qMax(1, fitted.height()));
}

namespace {

// Rows summed per source column before a 16 bit half could overflow (257 * 255 < 65536).
constexpr int MaxPendingRows = 257;

} // namespace

void PreviewScaler::AddRows(const QImage &rows, int top)
{
    if (m_target.isEmpty() || rows.width() != m_source.width())
        return;
    const QImage converted
        = rows.depth() == 32 ? QImage() : rows.convertToFormat(QImage::Format_RGB32);
    const QImage &source = rows.depth() == 32 ? rows : converted;
    for (int y = 0; y < source.height(); ++y)
        AddRow(reinterpret_cast<const QRgb *>(source.constScanLine(y)), top + y);
}

void PreviewScaler::AddRow(const QRgb *pixels, int sourceY)
{
    if (m_target.isEmpty() || sourceY < 0 || sourceY >= m_source.height())
        return;
    const int targetY = int(qint64(sourceY) * m_target.height() / m_source.height());
    if (targetY < m_row)
        return; // that preview row is written already
    while (m_row < targetY)
        FinishRow();
    if (m_pendingRows == MaxPendingRows)
        AddColumnSums();
    quint32 *redBlue = m_redBlue.data();
    quint32 *green = m_green.data();
    const int width = m_source.width();
    const bool first = m_pendingRows == 0;
    int x = 0;
#ifdef __SSE2__
    // Four pixels a step.
    const __m128i redBlueMask = _mm_set1_epi32(0xff00ff);
    const __m128i greenMask = _mm_set1_epi32(0xff00);
    const __m128i none = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + x));
        auto *redBlueSums = reinterpret_cast<__m128i *>(redBlue + x);
        auto *greenSums = reinterpret_cast<__m128i *>(green + x);
        const __m128i redBlueBefore = first ? none : _mm_loadu_si128(redBlueSums);
        const __m128i greenBefore = first ? none : _mm_loadu_si128(greenSums);
        _mm_storeu_si128(
            redBlueSums, _mm_add_epi32(redBlueBefore, _mm_and_si128(four, redBlueMask)));
        _mm_storeu_si128(greenSums, _mm_add_epi32(greenBefore, _mm_and_si128(four, greenMask)));
    }
#endif
    for (; x < width; ++x) {
        redBlue[x] = (first ? 0 : redBlue[x]) + (pixels[x] & 0xff00ffu);
        green[x] = (first ? 0 : green[x]) + (pixels[x] & 0xff00u);
    }
    ++m_pendingRows;
}

void PreviewScaler::AddColumnSums()
{
    if (m_pendingRows == 0)
        return;
    quint32 *sum = m_sums.data();
    const quint32 *redBlue = m_redBlue.data();
    const quint32 *green = m_green.data();
    int x = 0;
    for (const int end : m_columnEnd) {
        const int first = x;
        quint32 red = 0, greens = 0, blue = 0;
        for (; x < end; ++x) {
            red += redBlue[x] >> 16;
            greens += green[x] >> 8;
            blue += redBlue[x] & 0xffffu;
        }
        sum[0] += red;
        sum[1] += greens;
        sum[2] += blue;
        sum[3] += quint32(end - first) * quint32(m_pendingRows);
        sum += 4;
    }
    m_pendingRows = 0;
}

void PreviewScaler::FinishRow()
{
    AddColumnSums();
    auto *line = reinterpret_cast<QRgb *>(m_result.scanLine(m_row));
    quint32 *sum = m_sums.data();
    for (int x = 0; x < m_target.width(); ++x, sum += 4) {
        const quint32 count = qMax<quint32>(1, sum[3]);
        line[x] = qRgb(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count));
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    ++m_row;
}

QImage PreviewScaler::Result()
{
    while (m_row < m_target.height())
        FinishRow();
    return m_result;
}
