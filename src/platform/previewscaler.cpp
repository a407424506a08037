#include "previewscaler.h"

#include <algorithm>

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

void PreviewScaler::AddRows(const QImage &rows, int top)
{
    if (m_target.isEmpty() || rows.width() != m_source.width())
        return;
    const QImage converted
        = rows.depth() == 32 ? QImage() : rows.convertToFormat(QImage::Format_RGB32);
    const QImage &source = rows.depth() == 32 ? rows : converted;
    const int columns = m_target.width();
    for (int y = 0; y < source.height(); ++y) {
        const int sourceY = top + y;
        if (sourceY < 0 || sourceY >= m_source.height())
            continue;
        const int targetY = int(qint64(sourceY) * m_target.height() / m_source.height());
        if (targetY < m_row)
            continue; // that preview row is written already
        while (m_row < targetY)
            FinishRow();
        quint32 *line = m_sums.data();
        const auto *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        // Each preview pixel's run of source pixels is summed apart, then added once.
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            const int first = x;
            const int end = m_columnEnd[size_t(c)];
            quint32 red = 0, green = 0, blue = 0;
            for (; x < end; ++x) {
                const QRgb pixel = pixels[x];
                red += quint32(qRed(pixel));
                green += quint32(qGreen(pixel));
                blue += quint32(qBlue(pixel));
            }
            quint32 *sum = line + size_t(c) * 4;
            sum[0] += red;
            sum[1] += green;
            sum[2] += blue;
            sum[3] += quint32(end - first);
        }
    }
}

void PreviewScaler::FinishRow()
{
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
