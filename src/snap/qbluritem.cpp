#include "qbluritem.h"

#include <QPainter>
#include <QtConcurrent>

#include <cmath>
#include <vector>

namespace {

// Three box passes of `box` pixels each side come close to a gaussian of this deviation.
qreal Deviation(int box)
{
    return std::sqrt(qreal(box) * (box + 1));
}

// Sums of premultiplied pixels, channel by channel.
struct Sum
{
    quint32 a = 0;
    quint32 r = 0;
    quint32 g = 0;
    quint32 b = 0;
    void Add(QRgb p)
    {
        a += qAlpha(p);
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
    }
    void Remove(QRgb p)
    {
        a -= qAlpha(p);
        r -= qRed(p);
        g -= qGreen(p);
        b -= qBlue(p);
    }
};

// Division by a fixed count, rounded, as a multiplication: for sums of up to 255 * count.
struct Divisor
{
    explicit Divisor(quint32 count)
        : m_inverse((65536 + count / 2) / count)
    { }
    int operator()(quint32 sum) const { return int((sum * m_inverse + 32768) >> 16); }
    QRgb operator()(const Sum &sum) const
    {
        return qRgba((*this)(sum.r), (*this)(sum.g), (*this)(sum.b), (*this)(sum.a));
    }

private:
    quint32 m_inverse;
};

// One box pass along each row, the outside transparent.
void BoxRows(QImage &image, int box)
{
    const Divisor mean(quint32(2 * box + 1));
    const int w = image.width();
    std::vector<QRgb> row;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        row.assign(line, line + w);
        Sum sum;
        for (int x = 0; x < box && x < w; ++x)
            sum.Add(row[size_t(x)]);
        for (int x = 0; x < w; ++x) {
            if (x + box < w)
                sum.Add(row[size_t(x + box)]);
            line[x] = mean(sum);
            if (x - box >= 0)
                sum.Remove(row[size_t(x - box)]);
        }
    }
}

// One box pass down each column, row by row so that memory is read in order.
void BoxColumns(QImage &image, int box)
{
    const Divisor mean(quint32(2 * box + 1));
    const int w = image.width();
    const int h = image.height();
    const QImage source = image.copy();
    std::vector<Sum> sums(static_cast<size_t>(w));
    const auto row
        = [&source](int y) { return reinterpret_cast<const QRgb *>(source.constScanLine(y)); };
    for (int y = 0; y < box && y < h; ++y) {
        const QRgb *in = row(y);
        for (int x = 0; x < w; ++x)
            sums[size_t(x)].Add(in[x]);
    }
    for (int y = 0; y < h; ++y) {
        if (y + box < h) {
            const QRgb *in = row(y + box);
            for (int x = 0; x < w; ++x)
                sums[size_t(x)].Add(in[x]);
        }
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = mean(sums[size_t(x)]);
        if (y - box >= 0) {
            const QRgb *in = row(y - box);
            for (int x = 0; x < w; ++x)
                sums[size_t(x)].Remove(in[x]);
        }
    }
}

void BoxBlur(QImage &image, int box)
{
    for (int pass = 0; pass < 3; ++pass) {
        BoxRows(image, box);
        BoxColumns(image, box);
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
    const QRect part = area.intersected(picture.rect());
    m_size = part.size();
    if (qint64(part.width()) * part.height() <= QuickArea) {
        m_final = Render(picture, part, m_finalGrid);
        return;
    }
    // Opaque and without the rim: painted as a plain scaled copy, no blending.
    const int f = m_previewGrid.factor;
    const int margin = m_previewGrid.Margin();
    m_preview = Small(picture, part, m_previewGrid)
                    .copy(margin, margin, (part.width() + f - 1) / f, (part.height() + f - 1) / f)
                    .convertToFormat(QImage::Format_RGB32);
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
    // Four times as coarse, from four pixels of each small pixel's square.
    Grid grid;
    grid.box = 1;
    grid.factor = 4 * FinalGrid(radius, dpr).factor;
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
    const int perSide = f / grid.step;
    const Divisor mean(quint32(perSide * perSide));
    std::vector<Sum> sums(static_cast<size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        std::fill(sums.begin(), sums.end(), Sum());
        // Where a sample falls in its square moves from square to square: a regular pattern on
        // the screen (a dither, a checked background, ruled lines) is not read as one colour.
        const int top = (row * 3 + 1) % grid.step;
        for (int dy = top; dy < f && row * f + dy < area.height(); dy += grid.step) {
            const QRgb *line
                = reinterpret_cast<const QRgb *>(source.constScanLine(origin.y() + row * f + dy))
                + origin.x();
            for (int column = 0; column < columns; ++column) {
                Sum &sum = sums[size_t(column)];
                const int x0 = column * f;
                const int first = (column * 5 + row * 3 + dy * 2) % grid.step;
                for (int x = x0 + first; x < x0 + f && x < area.width(); x += grid.step)
                    sum.Add(line[x] | alpha);
            }
        }
        // Samples that fall outside the area count as transparent.
        auto *out = reinterpret_cast<QRgb *>(small.scanLine(row + margin)) + margin;
        for (int column = 0; column < columns; ++column)
            out[column] = mean(sums[size_t(column)]);
    }
    BoxBlur(small, grid.box);
    return small;
}

QImage QBlurItem::Render(const QImage &picture, const QRect &area, const Grid &grid)
{
    const QImage small = Small(picture, area, grid);
    QImage image(small.size() * grid.factor, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), image.size()), small);
    painter.end();
    return image;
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
    // Taken as it is: giving it a pixel ratio would copy it, the worker still holding it.
    m_final = m_watcher.future().result();
    m_preview = QImage();
    update();
}

QRectF QBlurItem::Target(const QSize &deviceSize, int margin) const
{
    return QRectF(QPointF(-margin, -margin) / m_dpr, QSizeF(deviceSize) / m_dpr);
}

QRectF QBlurItem::boundingRect() const
{
    // The finished blur's, which holds the stand-in's.
    const int f = m_finalGrid.factor;
    const int reach = m_finalGrid.Margin() * f;
    const QSize cells((m_size.width() + f - 1) / f, (m_size.height() + f - 1) / f);
    return Target(cells * f + QSize(2 * reach, 2 * reach), reach);
}

void QBlurItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (IsFinished()) {
        const int reach = m_finalGrid.Margin() * m_finalGrid.factor;
        painter->drawImage(Target(m_final.size(), reach), m_final);
        return;
    }
    // Scaled up pixel by pixel: a smooth scale of a large area would cost what the worker saves.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal f = m_previewGrid.factor;
    painter->drawImage(QRectF(QPointF(), QSizeF(m_size) / m_dpr), m_preview,
        QRectF(0, 0, m_size.width() / f, m_size.height() / f));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
