#pragma once

#include <QFutureWatcher>
#include <QGraphicsObject>
#include <QImage>

// A blurred part of the captured picture, worked out from a copy scaled down by about the blur's
// reach and scaled back smoothly. A large area is blurred on a worker thread; until it arrives, a
// coarser blur made at once stands in for it, so the area never shows its sharp pixels.
class QBlurItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = UserType + 60 };
    // Areas of up to this many device pixels are blurred at once, without a stand-in.
    static constexpr int QuickArea = 512 * 512;

    // How a blur is worked out: `factor` device pixels a side per small pixel, read every `step`
    // pixels (a divisor of `factor`), blurred by three box passes of `box` small pixels.
    struct Grid
    {
        int factor = 1;
        int step = 1;
        int box = 1;
        // The transparent rim, in small pixels, that the blur spreads into.
        int Margin() const { return 3 * box + 1; }
    };

    // `area` is in `picture`'s device pixels (shown at `dpr`), `radius` in logical pixels. The
    // item sits at the area's logical top left.
    QBlurItem(const QImage &picture, const QRect &area, qreal dpr, qreal radius,
        QGraphicsItem *parent = nullptr);
    ~QBlurItem() override;

    bool IsFinished() const { return !m_final.isNull(); }
    // Waits for the worker, if it is still busy; the finished blur is shown from then on.
    void WaitForFinished();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
        QWidget *widget = nullptr) override;
    int type() const override { return Type; }

    // The grids of the finished blur and of its stand-in for `radius` logical pixels at `dpr`.
    static Grid FinalGrid(qreal radius, qreal dpr);
    static Grid PreviewGrid(qreal radius, qreal dpr);
    // `area` of `picture` scaled down and blurred on `grid`, with the grid's margin around it.
    static QImage Small(const QImage &picture, const QRect &area, const Grid &grid);
    // The finished blur at device pixels: its top left is Margin() * factor device pixels up and
    // left of the area's.
    static QImage Render(const QImage &picture, const QRect &area, const Grid &grid);

private:
    void TakeResult();
    // Where an image of `deviceSize` pixels starting `margin` device pixels out goes.
    QRectF Target(const QSize &deviceSize, int margin) const;

    QImage m_preview;
    QImage m_final;
    Grid m_previewGrid;
    Grid m_finalGrid;
    QSize m_size;
    qreal m_dpr = 1;
    QFutureWatcher<QImage> m_watcher;
};
