#include "previewscaler.h"

PreviewScaler::PreviewScaler(const QSize &source, const QSize &box)
    : m_source(source)
    , m_target(PreviewSize(source, box))
{
    if (m_target.isEmpty())
        return;
    m_column.resize(size_t(source.width()));
    for (int x = 0; x < source.width(); ++x)
        m_column[size_t(x)] = int(qint64(x) * m_target.width() / source.width());
    m_sums.assign(size_t(m_target.width()) * size_t(m_target.height()) * 4, 0);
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
    const int width = m_source.width();
    for (int y = 0; y < source.height(); ++y) {
        const int sourceY = top + y;
        if (sourceY < 0 || sourceY >= m_source.height())
            continue;
        const int targetY = int(qint64(sourceY) * m_target.height() / m_source.height());
        quint32 *line = m_sums.data() + size_t(targetY) * size_t(m_target.width()) * 4;
        const auto *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            quint32 *sum = line + size_t(m_column[size_t(x)]) * 4;
            const QRgb pixel = pixels[x];
            sum[0] += quint32(qRed(pixel));
            sum[1] += quint32(qGreen(pixel));
            sum[2] += quint32(qBlue(pixel));
            sum[3] += 1;
        }
    }
}

QImage PreviewScaler::Result() const
{
    if (m_target.isEmpty())
        return QImage();
    QImage result(m_target, QImage::Format_RGB32);
    for (int y = 0; y < m_target.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        const quint32 *sum = m_sums.data() + size_t(y) * size_t(m_target.width()) * 4;
        for (int x = 0; x < m_target.width(); ++x, sum += 4) {
            const quint32 count = qMax<quint32>(1, sum[3]);
            line[x] = qRgb(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count));
        }
    }
    return result;
}
