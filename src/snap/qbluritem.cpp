#include "qbluritem.h"

#include <QPainter>
#include <QtConcurrent>

#include <vector>

namespace {

// Three box passes of `box` pixels each side come close to a gaussian of this deviation.
qreal Deviation(int box)
{
    return std::sqrt(qreal(box) * (box + 1));
}

// One box pass over `count` premultiplied pixels `stride` apart, the outside transparent.
void BoxLine(QRgb *line, int count, int stride, int box, std::vector<QRgb> &padded)
{
    padded.assign(size_t(count + 2 * box), 0);
    for (int i = 0; i < count; ++i)
        padded[size_t(i + box)] = line[i * stride];
    const quint32 width = quint32(2 * box + 1);
    quint32 a = 0;
    quint32 r = 0;
    quint32 g = 0;
    quint32 b = 0;
    const auto add = [&](QRgb p) {
        a += qAlpha(p);
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
    };
    const auto remove = [&](QRgb p) {
        a -= qAlpha(p);
        r -= qRed(p);
        g -= qGreen(p);
        b -= qBlue(p);
    };
    for (int i = 0; i < 2 * box; ++i)
        add(padded[size_t(i)]);
    const quint32 half = width / 2;
    for (int i = 0; i < count; ++i) {
        add(padded[size_t(i + 2 * box)]);
        line[i * stride] = qRgba(int((r + half) / width), int((g + half) / width),
            int((b + half) / width), int((a + half) / width));
        remove(padded[size_t(i)]);
    }
}

void BoxBlur(QImage &image, int box)
{
    std::vector<QRgb> padded;
    const int stride = image.bytesPerLine() / int(sizeof(QRgb));
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            BoxLine(pixels + y * stride, image.width(), 1, box, padded);
        for (int x = 0; x < image.width(); ++x)
            BoxLine(pixels + x, image.height(), stride, box, padded);
    }
}

} // namespace

QBlurItem::QBlurItem(
    const QImage &picture, const QRect &area, qreal dpr, qreal radius, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_previewGrid(PreviewGrid(radius, dpr))
    , m_finalGrid(FinalGrid(radius, dpr))
    , m_dpr(dpr)
{
    setFlag(ItemUsesExtendedStyleOption);
    const QRect part = area.intersected(picture.rect());
    m_size = part.size();
    m_preview = Small(picture, part, m_previewGrid);
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, &QBlurItem::TakeResult);
    const Grid grid = m_finalGrid;
    m_watcher.setFuture(
        QtConcurrent::run([picture, part, grid] { return Render(picture, part, grid); }));
}

QBlurItem::~QBlurItem() = default;

QBlurItem::Grid QBlurItem::FinalGrid(qreal radius, qreal dpr)
{
    // A deviation of half the radius: text under it cannot be read, edges stay close to the area.
    Grid grid;
    grid.box = 2;
    grid.factor = qMax(1, qRound(0.5 * radius * dpr / Deviation(grid.box)));
    return grid;
}

QBlurItem::Grid QBlurItem::PreviewGrid(qreal radius, qreal dpr)
{
    // Twice as coarse, from four pixels of each small pixel's square.
    Grid grid;
    grid.box = 1;
    grid.factor = 2 * FinalGrid(radius, dpr).factor;
    grid.step = qMax(1, grid.factor / 2);
    return grid;
}

QImage QBlurItem::Small(const QImage &picture, const QRect &asked, const Grid &grid)
{
    const QRect area = asked.intersected(picture.rect());
    const int f = grid.factor;
    const int margin = grid.Margin();
    const int columns = (area.width() + f - 1) / f;
    const int rows = (area.height() + f - 1) / f;
    QImage small(columns + 2 * margin, rows + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    if (area.isEmpty())
        return small;

    QImage source = picture;
    QPoint origin = area.topLeft();
    const bool opaque = picture.format() == QImage::Format_RGB32;
    if (!opaque && picture.format() != QImage::Format_ARGB32_Premultiplied) {
        source = picture.copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        origin = QPoint();
    }
    const QRgb alpha = opaque ? 0xff000000u : 0;
    const int start = (grid.step - 1) / 2;
    const int perSide = (f - start + grid.step - 1) / grid.step;
    const quint32 samples = quint32(perSide * perSide);
    std::vector<quint32> sums(size_t(columns) * 4);
    for (int row = 0; row < rows; ++row) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = start; dy < f && row * f + dy < area.height(); dy += grid.step) {
            const QRgb *line
                = reinterpret_cast<const QRgb *>(source.constScanLine(origin.y() + row * f + dy))
                + origin.x();
            for (int column = 0; column < columns; ++column) {
                quint32 *sum = &sums[size_t(column) * 4];
                const int x0 = column * f;
                for (int x = x0 + start; x < x0 + f && x < area.width(); x += grid.step) {
                    const QRgb p = line[x] | alpha;
                    sum[0] += qAlpha(p);
                    sum[1] += qRed(p);
                    sum[2] += qGreen(p);
                    sum[3] += qBlue(p);
                }
            }
        }
        // Samples that fall outside the area count as transparent.
        auto *out = reinterpret_cast<QRgb *>(small.scanLine(row + margin)) + margin;
        const quint32 half = samples / 2;
        for (int column = 0; column < columns; ++column) {
            const quint32 *sum = &sums[size_t(column) * 4];
            out[column] = qRgba(int((sum[1] + half) / samples), int((sum[2] + half) / samples),
                int((sum[3] + half) / samples), int((sum[0] + half) / samples));
        }
    }
    BoxBlur(small, grid.box);
    return small;
}

QImage QBlurItem::ScaledUp(const QImage &small, int factor)
{
    QImage image(small.size() * factor, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), image.size()), small);
    painter.end();
    return image;
}

QImage QBlurItem::Render(const QImage &picture, const QRect &area, const Grid &grid)
{
    return ScaledUp(Small(picture, area, grid), grid.factor);
}

void QBlurItem::WaitForFinished()
{
    if (IsFinished())
        return;
    m_watcher.waitForFinished();
    TakeResult();
}

void QBlurItem::TakeResult()
{
    if (IsFinished() || !m_watcher.future().isFinished())
        return;
    m_final = m_watcher.future().result();
    m_final.setDevicePixelRatio(m_dpr);
    m_preview = QImage();
    update();
}

QRectF QBlurItem::Target(const QSize &deviceSize, int margin) const
{
    return QRectF(QPointF(-margin, -margin) / m_dpr, QSizeF(deviceSize) / m_dpr);
}

QRectF QBlurItem::boundingRect() const
{
    // Both rims, so that the box stays the same when the finished blur replaces its stand-in.
    QRectF bounds;
    for (const Grid &grid : { m_previewGrid, m_finalGrid }) {
        const int f = grid.factor;
        const int reach = grid.Margin() * f;
        const QSize cells((m_size.width() + f - 1) / f, (m_size.height() + f - 1) / f);
        bounds |= Target(cells * f + QSize(2 * reach, 2 * reach), reach);
    }
    return bounds;
}

void QBlurItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (IsFinished()) {
        const int reach = m_finalGrid.Margin() * m_finalGrid.factor;
        painter->drawImage(Target(m_final.size(), reach), m_final);
        return;
    }
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const int f = m_previewGrid.factor;
    painter->drawImage(Target(m_preview.size() * f, m_previewGrid.Margin() * f), m_preview);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
