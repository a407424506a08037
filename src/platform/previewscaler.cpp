#include "previewscaler.h"

#include "freememory.h"

#include <algorithm>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Rows summed per source column before a 16 bit half could overflow (257 * 255 < 65536).
constexpr int MaxPendingRows = 257;

// Pixels [x, width) of a row into the column sums.
inline void SumRowFrom(
    const QRgb *pixels, int x, int width, bool first, quint32 *redBlue, quint32 *green)
{
    for (; x < width; ++x) {
        redBlue[x] = (first ? 0 : redBlue[x]) + (pixels[x] & 0xff00ffu);
        green[x] = (first ? 0 : green[x]) + (pixels[x] & 0xff00u);
    }
}

#ifdef __SSE2__
// Pixels [x, width) of a row four a step; returns where the steps stopped.
__attribute__((always_inline)) inline int SumFours(
    const QRgb *pixels, int x, int width, bool first, quint32 *redBlue, quint32 *green)
{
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
    return x;
}
#else
inline int SumFours(const QRgb *, int x, int, bool, quint32 *, quint32 *)
{
    return x;
}
#endif

void SumRowSse2(const QRgb *pixels, int width, bool first, quint32 *redBlue, quint32 *green)
{
    const int x = SumFours(pixels, 0, width, first, redBlue, green);
    SumRowFrom(pixels, x, width, first, redBlue, green);
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels a step, the rest as above. Ends with the upper halves of the registers cleared,
// which the SSE code after it (PNG rows, zlib) would otherwise pay for on every instruction.
__attribute__((target("avx2"))) void SumRowAvx2(
    const QRgb *pixels, int width, bool first, quint32 *redBlue, quint32 *green)
{
    const __m256i redBlueMask = _mm256_set1_epi32(0xff00ff);
    const __m256i greenMask = _mm256_set1_epi32(0xff00);
    int x = 0;
    if (first) {
        for (; x + 8 <= width; x += 8) {
            const __m256i eight
                = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + x));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(redBlue + x),
                _mm256_and_si256(eight, redBlueMask));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i *>(green + x), _mm256_and_si256(eight, greenMask));
        }
    } else {
        for (; x + 8 <= width; x += 8) {
            const __m256i eight
                = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + x));
            auto *redBlueSums = reinterpret_cast<__m256i *>(redBlue + x);
            auto *greenSums = reinterpret_cast<__m256i *>(green + x);
            _mm256_storeu_si256(redBlueSums,
                _mm256_add_epi32(
                    _mm256_loadu_si256(redBlueSums), _mm256_and_si256(eight, redBlueMask)));
            _mm256_storeu_si256(greenSums,
                _mm256_add_epi32(
                    _mm256_loadu_si256(greenSums), _mm256_and_si256(eight, greenMask)));
        }
    }
    _mm256_zeroupper();
    x = SumFours(pixels, x, width, first, redBlue, green);
    SumRowFrom(pixels, x, width, first, redBlue, green);
}

bool HasAvx2()
{
    return __builtin_cpu_supports("avx2");
}
#else
constexpr auto SumRowAvx2 = SumRowSse2;

bool HasAvx2()
{
    return false;
}
#endif

// sum / count for sum <= 255 * count, as a multiplication: exact while 255 * count^2 < 2^32
// (the error of the rounded-up reciprocal stays below 1 / count).
struct Divisor
{
    explicit Divisor(quint32 divisor)
        : count(qMax<quint32>(1, divisor))
        , exact(count <= 4103)
        , reciprocal((quint64(1) << 32) / count + 1)
    { }

    quint32 Divide(quint32 sum) const
    {
        return exact ? quint32((quint64(sum) * reciprocal) >> 32) : sum / count;
    }

    quint32 count;
    bool exact;
    quint64 reciprocal;
};

} // namespace

PreviewScaler::PreviewScaler(const QSize &source, const QSize &box)
{
    Restart(source, box);
}

void PreviewScaler::Restart(const QSize &source, const QSize &box)
{
    m_source = source;
    m_target = PreviewSize(source, box);
    m_pendingRows = 0;
    m_rowsSummed = 0;
    m_row = 0;
    m_result = QImage();
    if (m_target.isEmpty())
        return;
    static const SumRow sumRow = HasAvx2() ? SumRowAvx2 : SumRowSse2;
    m_sumRow = sumRow;
    // Preview column c covers the source columns [m_columnEnd[c - 1], m_columnEnd[c]).
    m_columnEnd.assign(size_t(m_target.width()), 0);
    for (int x = 0; x < source.width(); ++x)
        m_columnEnd[size_t(qint64(x) * m_target.width() / source.width())] = x + 1;
    for (size_t c = 1; c < m_columnEnd.size(); ++c)
        m_columnEnd[c] = qMax(m_columnEnd[c], m_columnEnd[c - 1]);
    m_sums.assign(size_t(m_target.width()) * 3, 0);
    m_redBlue.assign(size_t(source.width()), 0);
    m_green.assign(size_t(source.width()), 0);
    m_result = QImage(m_target, QImage::Format_RGB32);
    // Written whole, row by row: its pages are mapped at once.
    if (!m_result.isNull())
        MapPagesNow(m_result.bits(), size_t(m_result.sizeInBytes()), true);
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
    if (m_target.isEmpty() || m_result.isNull() || sourceY < 0 || sourceY >= m_source.height())
        return;
    const int targetY = int(qint64(sourceY) * m_target.height() / m_source.height());
    if (targetY < m_row)
        return; // that preview row is written already
    while (m_row < targetY)
        FinishRow();
    if (m_pendingRows == MaxPendingRows)
        AddColumnSums();
    m_sumRow(pixels, m_source.width(), m_pendingRows == 0, m_redBlue.data(), m_green.data());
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
        quint32 red = 0, greens = 0, blue = 0;
        for (; x < end; ++x) {
            red += redBlue[x] >> 16;
            greens += green[x] >> 8;
            blue += redBlue[x] & 0xffffu;
        }
        sum[0] += red;
        sum[1] += greens;
        sum[2] += blue;
        sum += 3;
    }
    m_rowsSummed += m_pendingRows;
    m_pendingRows = 0;
}

void PreviewScaler::FinishRow()
{
    AddColumnSums();
    auto *line = reinterpret_cast<QRgb *>(m_result.scanLine(m_row));
    const quint32 *sum = m_sums.data();
    const auto rows = quint32(m_rowsSummed);
    // Columns are of two widths at most: one divisor each, made again only when it changes.
    Divisor divisors[2] { Divisor(0), Divisor(0) };
    int first = 0;
    for (int x = 0; x < m_target.width(); ++x, sum += 3) {
        const int end = m_columnEnd[size_t(x)];
        const quint32 count = qMax<quint32>(1, quint32(end - first) * rows);
        first = end;
        if (divisors[0].count != count)
            std::swap(divisors[0], divisors[1]);
        if (divisors[0].count != count)
            divisors[0] = Divisor(count);
        const Divisor &divisor = divisors[0];
        line[x] = qRgb(int(divisor.Divide(sum[0])), int(divisor.Divide(sum[1])),
            int(divisor.Divide(sum[2])));
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_rowsSummed = 0;
    ++m_row;
}

QImage PreviewScaler::Result()
{
    if (m_result.isNull())
        return QImage();
    while (m_row < m_target.height())
        FinishRow();
    return std::exchange(m_result, QImage());
}
