// The drawing area without a screen: drags sent to the view, the scene rendered to a picture and
// its pixels checked.
#include "qbluritem.h"
#include "qmytextitem.h"
#include "screensnapeditor.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDir>
#include <QGraphicsRectItem>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <cmath>

namespace {

// The fill of the plain pictures, and the colour expected wherever nothing was drawn.
const QColor Grey(128, 128, 128);

// A plain grey picture, or a noisy one whose blur shows as a drop in variance.
QPixmap Picture(QSize size, bool noise = false, qreal dpr = 1)
{
    // RGB32 without alpha, so every pixel read back is opaque.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Grey);
    if (noise) {
        // (x / 2 + y / 2) % 2 gives a checkerboard of 2×2 cells: pixels (0..1, 0..1) are dark at
        // 5, pixels (2..3, 0..1) light at 250; any blur wider than a cell pulls both toward the
        // middle and lowers the variance.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, ((x / 2 + y / 2) % 2) ? qRgb(250, 250, 250) : qRgb(5, 5, 5));
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The ratio is set after conversion, so a 400×300 image at 2 has a logical size of 200×150.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

void Send(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    // Press and move carry the button as held and release carries none, as a real mouse does; the
    // global position is mapped from the target's own coordinates.
    QMouseEvent event(type, at, target->mapToGlobal(at), button,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
        Qt::NoModifier);
    // sendEvent is synchronous, so the editor's handlers have run when Send returns.
    QApplication::sendEvent(target, &event);
}

// A left-button drag in view coordinates.
void Drag(ScreensnapEditor &editor, QPoint from, QPoint to, int steps = 8)
{
    // Mouse input goes to the viewport, where QGraphicsView receives it, not to the view itself.
    QWidget *viewport = editor.viewport();
    Send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The intermediate points come from QPoint division, which rounds: from (20,20) to (120,20) in
    // 8 steps the moves land at x 33, 45, 58, 70, 83, 95, 108, 120; with 0 steps there are no
    // moves at all.
    for (int i = 1; i <= steps; ++i)
        Send(viewport, QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    // The release is sent at `to` itself.
    Send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton);
}

// The mean grey level of `area`, or the mean of its square.
double Mean(const QImage &image, const QRect &area, bool squared = false)
{
    // The bounds are inclusive, matching QRect::bottom() and right(), and the sum is divided by
    // the pixel count width × height.
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double v = qGray(image.pixel(x, y));
            sum += squared ? v * v : v;
        }
    return sum / (double(area.width()) * area.height());
}

double Variance(const QImage &image, const QRect &area)
{
    const double mean = Mean(image, area);
    // Variance as E[v²] − E[v]²; for the 5/250 checkerboard split evenly it is about 122.5²,
    // roughly 15000.
    return Mean(image, area, true) - mean * mean;
}

// Black with white squares of 20 pixels at `squares` (their top left corners).
QPixmap Squares(QSize size, const QList<QPoint> &squares)
{
    // Used by the blur placement tests: white blocks on black make both a light centre and a sharp
    // corner to check.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (const QPoint &at : squares)
        painter.fillRect(QRect(at, QSize(20, 20)), Qt::white);
    painter.end();
    return QPixmap::fromImage(image);
}

bool IsRed(QRgb pixel)
{
    // Loose limits, so antialiased pixels on a red stroke still count as red.
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

struct Editor
{
    // The default picture is plain grey at 200×150.
    explicit Editor(const QPixmap &picture = Picture(QSize(200, 150)))
        : view(picture)
    {
        // Sizing the view to the picture lets the drag coordinates below be read as picture
        // coordinates.
        view.resize(view.PictureSize());
        // A red pen of width 3 for every editor, which is what IsRed looks for.
        view.SetPen(Qt::red, 3);
    }
    // Goes through RenderPicture and converts to a QImage for the pixel checks.
    QImage Render() { return view.RenderPicture().toImage(); }
    ScreensnapEditor view;
};

} // namespace

class TestScreensnapEditor : public QObject
{
    Q_OBJECT

private slots:
    // Each tool leaves one object whose red edge is where it was dragged, the rest untouched.
    void shapes_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("arrowMode");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("red");
        QTest::addColumn<QPoint>("untouched");
        using E = ScreensnapEditor;
        // Each row: the point `red` must lie on the stroke and `untouched` must stay grey; e.g.
        // the pen row drags along y 20, so (70,20) is red and (70,60) is not.
        QTest::newRow("pen") << int(E::ToolPen) << 0 << true << QPoint(20, 20) << QPoint(120, 20)
                             << QPoint(70, 20) << QPoint(70, 60);
        QTest::newRow("line") << int(E::ToolLine) << 0 << true << QPoint(20, 100)
                              << QPoint(180, 100) << QPoint(100, 100) << QPoint(100, 120);
        // With mode 2 the head's barb at (140,55) near the end is red, while (30,58) near the
        // start stays grey; mode 1 swaps the two.
        QTest::newRow("arrow at the end") << int(E::ToolLine) << 2 << true << QPoint(20, 50)
                                          << QPoint(150, 50) << QPoint(140, 55) << QPoint(30, 58);
        QTest::newRow("arrow at the start") << int(E::ToolLine) << 1 << true << QPoint(20, 50)
                                            << QPoint(150, 50) << QPoint(30, 55) << QPoint(140, 58);
        // Unfilled, the left edge at x 40 is red and the centre stays grey; filled, the centre
        // turns red and (130,70) outside the box stays grey.
        QTest::newRow("rectangle edge") << int(E::ToolRectangle) << 0 << false << QPoint(40, 40)
                                        << QPoint(120, 100) << QPoint(40, 70) << QPoint(80, 70);
        QTest::newRow("rectangle filled") << int(E::ToolRectangle) << 0 << true << QPoint(40, 40)
                                          << QPoint(120, 100) << QPoint(80, 70) << QPoint(130, 70);
        // Drawn from (120,100) back to (40,40), the box must still cover the same area, so its
        // right edge at x 120 is red.
        QTest::newRow("rectangle drawn backwards")
            << int(E::ToolRectangle) << 0 << false << QPoint(120, 100) << QPoint(40, 40)
            << QPoint(120, 70) << QPoint(80, 70);
        // The top of the ellipse at (80,40) is red, while the bounding box's corner (41,41) lies
        // outside the curve and stays grey.
        QTest::newRow("ellipse") << int(E::ToolEllipse) << 0 << false << QPoint(40, 40)
                                 << QPoint(120, 100) << QPoint(80, 40) << QPoint(41, 41);
    }
    void shapes()
    {
        QFETCH(int, tool);
        QFETCH(int, arrowMode);
        QFETCH(bool, fill);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPoint, red);
        QFETCH(QPoint, untouched);
        Editor e;
        e.view.SetTool(tool);
        e.view.SetArrowMode(arrowMode);
        e.view.SetFill(fill);
        Drag(e.view, from, to);
        // Each drag leaves exactly one object.
        QCOMPARE(e.view.ObjectCount(), 1);
        const QImage image = e.Render();
        // The render is at the picture's size, not the view's.
        QCOMPARE(image.size(), QSize(200, 150));
        // On failure the message shows the colour actually found.
        QVERIFY2(IsRed(image.pixel(red)), qPrintable(QColor(image.pixel(red)).name()));
        QCOMPARE(QColor(image.pixel(untouched)), Grey);
    }

    void rightButtonAsksForTheMenuAndDrawsNothing()
    {
        Editor e;
        QSignalSpy menu(&e.view, &ScreensnapEditor::ContextMenuRequest);
        // The right button is pressed and released at the same point.
        Send(e.view.viewport(), QEvent::MouseButtonPress, QPoint(30, 40), Qt::RightButton);
        Send(e.view.viewport(), QEvent::MouseButtonRelease, QPoint(30, 40), Qt::RightButton);
        QCOMPARE(menu.count(), 1);
        // The request carries the press position in view coordinates.
        QCOMPARE(menu.first().first().toPoint(), QPoint(30, 40));
        // The right button draws nothing.
        QCOMPARE(e.view.ObjectCount(), 0);
    }

    void blurLowersTheVarianceOfItsAreaOnly()
    {
        // The noisy picture gives the blur a variance to lower.
        Editor e(Picture(QSize(200, 150), true));
        const QRect area(40, 40, 80, 60);
        // The area is inset by 12 pixels on each side, so only pixels well inside the band, away
        // from its edges, are measured.
        const double before = Variance(e.Render(), area.adjusted(12, 12, -12, -12));
        e.view.SetTool(ScreensnapEditor::ToolBlur);
        // QRect::bottomRight() is inclusive, (119,99) for this area, so the release goes one pixel
        // further to cover the full 80×60.
        Drag(e.view, area.topLeft(), area.bottomRight() + QPoint(1, 1));
        QCOMPARE(e.view.ObjectCount(), 1);
        const QImage image = e.Render();
        // The blur must cut the variance below a quarter, while the far region (150,10,40,20)
        // outside it keeps exactly the same variance.
        QVERIFY(Variance(image, area.adjusted(12, 12, -12, -12)) < before / 4);
        QCOMPARE(Variance(image, QRect(150, 10, 40, 20)), before);
        // No rubber band is left behind.
        QCOMPARE(e.view.scene()->items().size(), 2);
    }

    // A large blur is finished off the GUI thread: what stands in for it meanwhile hides the
    // area as well, and the rendered picture is the finished blur whenever it is asked for. A
    // small one is finished at once.
    void blurRenderedSoonOrLate_data()
    {
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("atOnce");
        // The large bands reach nearly the whole 800×600 picture; the small ones are 120×60.
        QTest::newRow("large, 1x") << qreal(1) << QSize(720, 520) << false;
        QTest::newRow("large, 2x") << qreal(2) << QSize(720, 520) << false;
        QTest::newRow("small, 1x") << qreal(1) << QSize(120, 60) << true;
        QTest::newRow("small, 2x") << qreal(2) << QSize(120, 60) << true;
    }
    void blurRenderedSoonOrLate()
    {
        QFETCH(qreal, dpr);
        QFETCH(QSize, area);
        QFETCH(bool, atOnce);
        // `size` is logical; the picture itself is `size` × dpr pixels.
        const QSize size(800, 600);
        // The image is built at ratio 1, so the painter below works in device pixels and every
        // coordinate is scaled by dpr by hand.
        QPixmap picture = Picture(size * dpr, true);
        {
            // Lines of text on a light box, to look at.
            QPainter painter(&picture);
            painter.fillRect(QRectF(QPointF(50, 50) * dpr, QSizeF(140, 40) * dpr), Qt::white);
            QFont font = painter.font();
            font.setPixelSize(int(11 * dpr));
            painter.setFont(font);
            painter.drawText(QRectF(QPointF(54, 52) * dpr, QSizeF(134, 36) * dpr),
                "Account 4711-0815\nPassword: s3cret!", QTextOption(Qt::AlignLeft));
        }
        // The ratio is set only after painting, so the coordinates above stay in device pixels.
        picture.setDevicePixelRatio(dpr);
        // The band in logical coordinates, starting at (40,40).
        const QRect band(QPoint(40, 40), area);
        // The band inset by 12 logical pixels, in device pixels: for the large 2x row it starts at
        // (104,104) and is 1392×992.
        const QRect inside = QRectF(QPointF(band.topLeft() + QPoint(12, 12)) * dpr,
            QSizeF(band.size() - QSize(24, 24)) * dpr)
                                 .toRect();
        // Two editors on the same picture: `soon` is rendered at once, `late` is left to finish on
        // its own.
        Editor soon(picture);
        Editor late(picture);
        // The variance is measured before any blur, as the baseline.
        const double before = Variance(soon.Render(), inside);
        for (Editor *e : { &soon, &late }) {
            e->view.SetTool(ScreensnapEditor::ToolBlur);
            Drag(e->view, band.topLeft(), band.bottomRight() + QPoint(1, 1));
            QCOMPARE(e->view.ObjectCount(), 1);
        }
        auto *blur = qgraphicsitem_cast<QBlurItem *>(soon.view.Objects().first());
        QVERIFY(blur);
        // No event has run since the release: a stand-in is what a paint shows now.
        QCOMPARE(blur->IsFinished(), atOnce);
        // Painting the scene into an image directly captures what a paint shows now without
        // calling RenderPicture.
        QImage shown(size * dpr, QImage::Format_RGB32);
        shown.setDevicePixelRatio(dpr);
        {
            QPainter painter(&shown);
            soon.view.scene()->render(&painter, QRectF(QPoint(), size), QRectF(QPoint(), size));
        }
        // The preview also has to cut the variance below a quarter.
        QVERIFY(Variance(shown, inside) < before / 4);
        // Its tone is the area's, also over a checked pattern.
        const QRect checked = QRectF(QPointF(60, 120) * dpr, QSizeF(200, 100) * dpr).toRect();
        // The preview's mean grey must lie within 20 levels of the finished render's, so the
        // preview neither darkens nor lightens the area.
        QVERIFY2(qAbs(Mean(shown, checked) - Mean(soon.Render(), checked)) < 20,
            qPrintable(QString::number(Mean(shown, checked))));

        // Rendering hands back the finished blur even if the work was still running; the check
        // below requires it to be finished afterwards.
        const QImage rendered = soon.Render();
        QVERIFY(blur->IsFinished());
        QVERIFY(Variance(rendered, inside) < before / 4);
        // Outside the blur's reach the picture is untouched.
        const QRect clear(QPointF(QPointF(770, 570) * dpr).toPoint(), QSize(20, 20) * dpr);
        // The corner is compared with a freshly made noisy picture, which carries no light box or
        // text.
        QCOMPARE(Variance(rendered, clear), Variance(Picture(size * dpr, true).toImage(), clear));

        auto *later = qgraphicsitem_cast<QBlurItem *>(late.view.Objects().first());
        // QTRY_VERIFY keeps the event loop running until the blur finishes on its own.
        QTRY_VERIFY(later->IsFinished());
        // Finishing on its own and finishing on request must give the same pixels.
        QCOMPARE(late.Render(), rendered);

        const QString shots = qEnvironmentVariable("KW_BUILD_DIR") + "/screenshots";
        // Pictures are saved only for the large rows and only when the directory can be made; a
        // failed save does not fail the test.
        if (!atOnce && QDir().mkpath(shots)) {
            const QRect part = QRectF(QPointF(10, 10) * dpr, QSizeF(200, 120) * dpr).toRect();
            rendered.copy(part).save(shots + QString("/snap_blur_%1x.png").arg(dpr));
            shown.copy(part).save(shots + QString("/snap_blur_standin_%1x.png").arg(dpr));
        }
    }

    // The blur of a plain area keeps its colour, and a bright line stays where it was, on each
    // grid and at each scale.
    void blurGrid_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QSize>("size");
        QTest::newRow("finished, 1x") << false << qreal(1) << QSize(97, 71);
        QTest::newRow("stand-in, 1x") << true << qreal(1) << QSize(97, 71);
        QTest::newRow("finished, 2x") << false << qreal(2) << QSize(194, 142);
        QTest::newRow("stand-in, 2x") << true << qreal(2) << QSize(194, 142);
        QTest::newRow("one pixel") << false << qreal(1) << QSize(1, 1);
    }
    void blurGrid()
    {
        QFETCH(bool, preview);
        QFETCH(qreal, dpr);
        QFETCH(QSize, size);
        // The preview grid and the final grid can differ; both are built for radius 10 at this
        // ratio.
        const QBlurItem::Grid grid
            = preview ? QBlurItem::PreviewGrid(10, dpr) : QBlurItem::FinalGrid(10, dpr);
        const int f = grid.factor;
        // `reach` is the margin around the area in full-size pixels, the grid's margin times its
        // factor.
        const int reach = grid.Margin() * f;
        // The area is offset by (7,5) within a picture 20 pixels larger each way, so the offset
        // must be carried through.
        const QRect area(QPoint(7, 5), size);
        QImage picture(area.size() + QSize(20, 20), QImage::Format_RGB32);
        picture.fill(Grey);
        // The preview path shrinks the area and scales it back up by the factor, using
        // QImage::scaled's default fast transformation.
        const auto render = [&](const QImage &from) {
            if (!preview)
                return QBlurItem::Render(from, area, grid);
            const QImage small = QBlurItem::Small(from, area, grid);
            return small.scaled(small.size() * f);
        };
        const QImage plain = render(picture);
        // Cells round up: with a factor of 4, a width of 97 gives 25 cells, 100 pixels, and the
        // result is that plus the reach on both sides.
        const QSize cells((size.width() + f - 1) / f, (size.height() + f - 1) / f);
        QCOMPARE(plain.size(), cells * f + QSize(2 * reach, 2 * reach));
        // Both outer corners lie in the margin and must stay fully transparent.
        QCOMPARE(qAlpha(plain.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(plain.pixel(plain.width() - 1, plain.height() - 1)), 0);
        // When the area is narrower than twice the reach, the centre and stripe checks are
        // skipped.
        if (size.width() < 2 * reach)
            return;
        // The centre of the area in the result's coordinates, shifted by the margin.
        const QPoint middle = QPoint(reach, reach) + QPoint(size.width(), size.height()) / 2;
        // A plain grey area must keep its grey after blurring.
        QCOMPARE(QColor(plain.pixel(middle)), Grey);

        // A bright stripe over one small pixel's columns keeps its centre.
        picture.fill(Qt::black);
        // The stripe starts at a cell boundary near the middle: with a factor of 4 and width 97 it
        // covers columns 48 to 51.
        const int first = size.width() / (2 * f) * f;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = first; x < first + f && x < size.width(); ++x)
                picture.setPixel(area.left() + x, y, qRgb(255, 255, 255));
        const QImage stripe = render(picture);
        double weight = 0;
        double moment = 0;
        // The weighted mean position of brightness along the middle row, the stripe's centre of
        // mass.
        for (int x = 0; x < stripe.width(); ++x) {
            weight += qGray(stripe.pixel(x, middle.y()));
            moment += x * qGray(stripe.pixel(x, middle.y()));
        }
        QVERIFY(weight > 0);
        // The stripe's midpoint in the result's pixel indices: in the factor 4, width 97 case
        // reach + 49.5, halfway between columns 49 and 50 of the area; the blur must not move it
        // by more than half a pixel.
        const double centre = reach + first + qMin(f, size.width() - first) / 2.0 - 0.5;
        QVERIFY2(qAbs(moment / weight - centre) <= 0.5,
            qPrintable(QString("%1 against %2").arg(moment / weight).arg(centre)));
    }

    // A drag in steps on a shown view leaves on screen exactly what a full paint shows: no trace
    // of the shape's earlier sizes.
    void dragLeavesNoTrace_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("arrowMode");
        QTest::addColumn<bool>("fill");
        using E = ScreensnapEditor;
        QTest::newRow("line") << int(E::ToolLine) << 0 << false;
        QTest::newRow("arrow at the end") << int(E::ToolLine) << 2 << false;
        QTest::newRow("arrows at both ends") << int(E::ToolLine) << 3 << false;
        QTest::newRow("rectangle") << int(E::ToolRectangle) << 0 << false;
        QTest::newRow("filled rectangle") << int(E::ToolRectangle) << 0 << true;
        QTest::newRow("ellipse") << int(E::ToolEllipse) << 0 << false;
        QTest::newRow("filled ellipse") << int(E::ToolEllipse) << 0 << true;
        QTest::newRow("crop band") << int(E::ToolCrop) << 0 << false;
    }
    void dragLeavesNoTrace()
    {
        QFETCH(int, tool);
        QFETCH(int, arrowMode);
        QFETCH(bool, fill);
        Editor e;
        // A wider pen makes any trace left on screen easier to catch.
        e.view.SetPen(Qt::red, 5);
        e.view.SetTool(tool);
        e.view.SetArrowMode(arrowMode);
        e.view.SetFill(fill);
        // The view is really shown, so what is compared is the screen, not only a render.
        e.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.view));
        QWidget *viewport = e.view.viewport();
        // Grows, then shrinks back over what it covered; the crop band is let go of elsewhere.
        // Lines go nearly level, so that the heads' barbs reach past the line's own box.
        const QList<QPoint> path = tool == ScreensnapEditor::ToolLine
            ? QList<QPoint> { { 60, 25 }, { 100, 30 }, { 140, 35 }, { 180, 40 } }
            : QList<QPoint> { { 60, 50 }, { 110, 90 }, { 190, 140 }, { 150, 120 }, { 90, 70 } };
        // Every path starts with a press at (20,20).
        Send(viewport, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
        for (const QPoint &at : path) {
            Send(viewport, QEvent::MouseMove, at, Qt::LeftButton);
            // Two passes per move let the paint that the move triggers run before the next move.
            QApplication::processEvents();
            QApplication::processEvents();
        }
        // The crop band is never released, so it is still on screen when the grab is taken.
        if (tool != ScreensnapEditor::ToolCrop)
            Send(viewport, QEvent::MouseButtonRelease, path.last(), Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        // The window's pixels as they stand, including anything left over from earlier paints.
        const QImage shown = e.view.screen()
                                 ->grabWindow(e.view.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        // A full fresh paint of the view, the reference the screen must equal pixel for pixel.
        const QImage full = e.view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), full.size());
        QCOMPARE(shown, full);
    }

    // A band that leaves no part of the picture adds nothing.
    void blurOfNothingAddsNothing_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // A click gives a zero-size band; the second band lies wholly at negative coordinates, off
        // the picture.
        QTest::newRow("click without drag") << QPoint(50, 50) << QPoint(50, 50);
        QTest::newRow("band off the picture") << QPoint(-60, -50) << QPoint(-10, -5);
    }
    void blurOfNothingAddsNothing()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        Editor e;
        e.view.SetTool(ScreensnapEditor::ToolBlur);
        // A click is sent with 0 steps, so it carries no move at all.
        Drag(e.view, from, to, from == to ? 0 : 4);
        QCOMPARE(e.view.ObjectCount(), 0);
    }

    // The blur covers what was under the band, also where the band reached past the picture.
    void blurKeepsItsPlace_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("light");
        QTest::addColumn<QPoint>("dark");
        // Light points are square centres, (20,20) and (180,130); the dark point lies between the
        // squares inside the band.
        QTest::newRow("inside") << QPoint(0, 0) << QPoint(60, 50) << QPoint(20, 20)
                                << QPoint(50, 45);
        QTest::newRow("past the top left")
            << QPoint(-40, -30) << QPoint(60, 50) << QPoint(20, 20) << QPoint(50, 45);
        // This band runs past the picture's right and bottom edges, over the square at (170,120).
        QTest::newRow("past the bottom right")
            << QPoint(140, 90) << QPoint(260, 220) << QPoint(180, 130) << QPoint(150, 100);
    }
    void blurKeepsItsPlace()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPoint, light);
        QFETCH(QPoint, dark);
        // White 20-pixel squares at (10,10) and (170,120) on black.
        Editor e(Squares(QSize(200, 150), { QPoint(10, 10), QPoint(170, 120) }));
        e.view.SetTool(ScreensnapEditor::ToolBlur);
        Drag(e.view, from, to);
        QCOMPARE(e.view.ObjectCount(), 1);
        const QImage image = e.Render();
        // A square's centre stays light, its sharp corner is gone, the dark stays dark.
        QVERIFY(qGray(image.pixel(light)) > 150);
        // (9,9) back from a centre is one pixel inside the square's corner, which the blur must
        // soften below 200.
        QVERIFY(qGray(image.pixel(light - QPoint(9, 9))) < 200);
        QVERIFY(qGray(image.pixel(dark)) < 60);
    }

    void cropCutsThePictureAndHidesItsFrame()
    {
        QImage source(200, 150, QImage::Format_RGB32);
        source.fill(Grey);
        // A single blue pixel marks where the cut must begin.
        source.setPixel(60, 50, qRgb(0, 0, 255));
        Editor e(QPixmap::fromImage(source));
        e.view.SetTool(ScreensnapEditor::ToolPen);
        // A pen stroke along y 10, outside the crop area, that the crop must remove.
        Drag(e.view, QPoint(10, 10), QPoint(190, 10));
        QSignalSpy cropped(&e.view, &ScreensnapEditor::ScreenCrop);
        e.view.SetTool(ScreensnapEditor::ToolCrop);
        // From (60,50) to (160,130) gives a 100×80 cut, the release point being its exclusive end.
        Drag(e.view, QPoint(60, 50), QPoint(160, 130));
        QCOMPARE(cropped.count(), 1);
        // The signal carries true for a completed crop.
        QCOMPARE(cropped.first().first().toBool(), true);
        QVERIFY(e.view.IsCropped());
        // The stroke before the crop is gone; the frame is the one object.
        QCOMPARE(e.view.ObjectCount(), 1);
        const QImage image = e.Render();
        QCOMPARE(image.size(), QSize(100, 80));
        // The blue pixel, at (60,50) in the picture, becomes the cut's top left pixel.
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(0, 0, 255));
        // Points near the cut's edges stay grey: the crop frame does not show in the render.
        for (const QPoint p : { QPoint(1, 1), QPoint(50, 1), QPoint(1, 40), QPoint(96, 40) })
            QCOMPARE(QColor(image.pixel(p)), Grey);
        // Rendering leaves the frame where it was.
        QVERIFY(e.view.Objects().first()->isVisible());
    }

    void cropWithoutAreaIsIgnored()
    {
        Editor e;
        QSignalSpy cropped(&e.view, &ScreensnapEditor::ScreenCrop);
        e.view.SetTool(ScreensnapEditor::ToolCrop);
        // A 1×1 drag is too small to count as a crop.
        Drag(e.view, QPoint(50, 50), QPoint(51, 51));
        QCOMPARE(cropped.count(), 0);
        QVERIFY(!e.view.IsCropped());
        QCOMPARE(e.Render().size(), QSize(200, 150));
    }

    void blurAfterCropTakesTheVisibleArea()
    {
        QImage source(200, 150, QImage::Format_RGB32);
        source.fill(Grey);
        // The second fill paints over the first, so the picture starts all black.
        source.fill(Qt::black);
        // A white square at (110..129, 90..109) of the picture.
        for (int y = 90; y < 110; ++y)
            for (int x = 110; x < 130; ++x)
                source.setPixel(x, y, qRgb(255, 255, 255));
        Editor e(QPixmap::fromImage(source));
        e.view.SetTool(ScreensnapEditor::ToolCrop);
        // Crops from (100,80), so picture point (110,90) becomes (10,10) of the cut.
        Drag(e.view, QPoint(100, 80), QPoint(180, 140));
        e.view.SetTool(ScreensnapEditor::ToolBlur);
        // After the crop the view shows the cut, so this drag is in the cut's coordinates.
        Drag(e.view, QPoint(0, 0), QPoint(60, 50));
        const QImage image = e.Render();
        // The square's centre (20, 20 in the cut) stays light after blurring.
        QVERIFY(qGray(image.pixel(20, 20)) > 150);
        // (50,45) lies in the blurred area away from the square and stays dark.
        QVERIFY(qGray(image.pixel(50, 45)) < 60);
    }

    // Undo keeps the crop frame; redo brings back exactly what undo took.
    void undoRedo_data()
    {
        QTest::addColumn<bool>("crop");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("objects");
        // Steps: u undoes, r redoes, x resets the scene, any other letter (d) draws a new
        // rectangle at the next free place.
        QTest::newRow("undo one of two") << false << 2 << "u" << 1;
        QTest::newRow("undo everything and more") << false << 2 << "uuu" << 0;
        QTest::newRow("undo then redo") << false << 2 << "uur" << 1;
        QTest::newRow("redo without undo") << false << 1 << "r" << 1;
        QTest::newRow("a new object ends the redo chain") << false << 2 << "udr" << 2;
        QTest::newRow("reset ends the redo chain") << false << 2 << "uxr" << 0;
        // After a crop the frame counts as the first object, and undo leaves it in place: a lone u
        // keeps 1, uu after one rectangle keeps 1, and ur brings the rectangle back for 2.
        QTest::newRow("undo right after crop") << true << 0 << "u" << 1;
        QTest::newRow("undo after crop and one object") << true << 1 << "uu" << 1;
        QTest::newRow("redo after crop undo") << true << 1 << "ur" << 2;
    }
    void undoRedo()
    {
        QFETCH(bool, crop);
        QFETCH(int, drawn);
        QFETCH(QString, steps);
        QFETCH(int, objects);
        Editor e;
        if (crop) {
            e.view.SetTool(ScreensnapEditor::ToolCrop);
            Drag(e.view, QPoint(10, 10), QPoint(150, 120));
        }
        e.view.SetTool(ScreensnapEditor::ToolRectangle);
        // Rectangles are 20×30 and move 20 pixels right per index, so each one lands apart from
        // the others.
        auto draw = [&](int i) { Drag(e.view, QPoint(10 + 20 * i, 10), QPoint(30 + 20 * i, 40)); };
        for (int i = 0; i < drawn; ++i)
            draw(i);
        // New rectangles continue after the ones already drawn.
        int extra = drawn;
        for (const QChar step : steps) {
            if (step == 'u')
                e.view.RemoveLastObject();
            else if (step == 'r')
                e.view.RedoLastObject();
            else if (step == 'x')
                e.view.ResetScene();
            else
                draw(extra++);
        }
        QCOMPARE(e.view.ObjectCount(), objects);
        // The scene holds exactly the picture plus each object and its children: nothing undone or
        // reset may linger in the scene.
        QCOMPARE(
            e.view.scene()->items().size(), 1 + [&] {
                int children = 0;
                for (QGraphicsItem *item : e.view.Objects())
                    children += 1 + item->childItems().size();
                return children;
            }());
        // The frame stays first among the objects and is a rectangle item.
        if (crop)
            QCOMPARE(e.view.Objects().first()->type(), int(QGraphicsRectItem::Type));
    }

    void resetShowsThePictureAgain()
    {
        Editor e;
        e.view.SetTool(ScreensnapEditor::ToolRectangle);
        Drag(e.view, QPoint(10, 10), QPoint(100, 100));
        e.view.ResetScene();
        QCOMPARE(e.view.ObjectCount(), 0);
        // After reset the rectangle's former area shows the grey picture again.
        QCOMPARE(QColor(e.Render().pixel(50, 50)), Grey);
    }

    void resetAfterCropKeepsTheCut()
    {
        QImage source(200, 150, QImage::Format_RGB32);
        source.fill(Grey);
        source.setPixel(60, 50, qRgb(0, 0, 255));
        Editor e(QPixmap::fromImage(source));
        e.view.SetTool(ScreensnapEditor::ToolCrop);
        Drag(e.view, QPoint(60, 50), QPoint(160, 130));
        // Reset drops the objects, frame included, yet the picture stays cut.
        e.view.ResetScene();
        QVERIFY(e.view.IsCropped());
        QCOMPARE(e.view.ObjectCount(), 0);
        const QImage image = e.Render();
        QCOMPARE(image.size(), QSize(100, 80));
        // The blue pixel is still the cut's first pixel.
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(0, 0, 255));
    }

    void moveLastObject_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QPointF>("shift");
        // The rows give 15 up, 16 down, 17 left and 18 right; 19 is not a move and must leave the
        // position alone.
        QTest::newRow("up") << 15 << 5 << QPointF(0, -5);
        QTest::newRow("down") << 16 << 1 << QPointF(0, 1);
        QTest::newRow("left") << 17 << 5 << QPointF(-5, 0);
        QTest::newRow("right") << 18 << 1 << QPointF(1, 0);
        QTest::newRow("not a move") << 19 << 5 << QPointF(0, 0);
    }
    void moveLastObject()
    {
        QFETCH(int, command);
        QFETCH(int, pixels);
        QFETCH(QPointF, shift);
        Editor e;
        // With no objects the call has no effect; it must neither fail nor leave anything that
        // later shifts the ellipses.
        e.view.MoveLastObject(command, pixels); // nothing to move: no effect
        e.view.SetTool(ScreensnapEditor::ToolEllipse);
        Drag(e.view, QPoint(10, 10), QPoint(40, 40));
        Drag(e.view, QPoint(50, 50), QPoint(80, 80));
        e.view.MoveLastObject(command, pixels);
        // A drawn shape's position is its press point, so only the last ellipse shifts, by the
        // row's amount.
        QCOMPARE(e.view.Objects().last()->pos(), QPointF(50, 50) + shift);
        QCOMPARE(e.view.Objects().first()->pos(), QPointF(10, 10));
    }

    void resizeLastShape_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<int>("command");
        QTest::addColumn<QRectF>("rect");
        using E = ScreensnapEditor;
        // Every drag is 40×30; 19 and 20 take 5 from or add 5 to the height, 21 and 22 do the same
        // to the width.
        QTest::newRow("height down")
            << int(E::ToolRectangle) << QPoint(10, 10) << 19 << QRectF(0, 0, 40, 25);
        QTest::newRow("height up")
            << int(E::ToolEllipse) << QPoint(10, 10) << 20 << QRectF(0, 0, 40, 35);
        QTest::newRow("width down")
            << int(E::ToolRectangle) << QPoint(10, 10) << 21 << QRectF(0, 0, 35, 30);
        QTest::newRow("width up") << int(E::ToolRectangle) << QPoint(10, 10) << 22
                                  << QRectF(0, 0, 45, 30);
        // Drawn up and to the left, the shape jumps to its press point.
        QTest::newRow("drawn backwards")
            << int(E::ToolRectangle) << QPoint(90, 70) << 22 << QRectF(0, 0, 45, 30);
    }
    void resizeLastShape()
    {
        QFETCH(int, tool);
        QFETCH(QPoint, from);
        QFETCH(int, command);
        QFETCH(QRectF, rect);
        Editor e;
        e.view.SetTool(tool);
        // Presses left of x 50 drag down and right; the backwards row drags from (90,70) up to
        // (50,40).
        const QPoint to = from.x() < 50 ? from + QPoint(40, 30) : from - QPoint(40, 30);
        Drag(e.view, from, to);
        e.view.ResizeLastShape(command, 5);
        QGraphicsItem *item = e.view.Objects().last();
        const QRectF now = tool == ScreensnapEditor::ToolRectangle
            ? qgraphicsitem_cast<QGraphicsRectItem *>(item)->rect()
            : qgraphicsitem_cast<QGraphicsEllipseItem *>(item)->rect();
        // The shape's rectangle stays at origin (0,0); only its size changes.
        QCOMPARE(now, rect);
    }

    void resizeIgnoredAfterOtherTools()
    {
        Editor e;
        e.view.SetTool(ScreensnapEditor::ToolRectangle);
        Drag(e.view, QPoint(10, 10), QPoint(50, 40));
        e.view.SetTool(ScreensnapEditor::ToolLine);
        Drag(e.view, QPoint(60, 60), QPoint(90, 90));
        // The last object is now a line, so the resize must leave the earlier rectangle at 40×30.
        e.view.ResizeLastShape(22, 5);
        auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(e.view.Objects().first());
        QCOMPARE(rect->rect(), QRectF(0, 0, 40, 30));
        // An undone rectangle is not resized either.
        e.view.RemoveLastObject();
        e.view.SetTool(ScreensnapEditor::ToolRectangle);
        // The rectangle tool is selected again before the second undo, which removes the rectangle
        // itself.
        e.view.RemoveLastObject();
        // With the last rectangle undone there is nothing to resize, and nothing may come back.
        e.view.ResizeLastShape(22, 5);
        QCOMPARE(e.view.ObjectCount(), 0);
    }

    // The text and callout tools go through the text dialog.
    void textAndCallout_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("contrast");
        QTest::addColumn<int>("objects");
        QTest::addColumn<QPointF>("textAt");
        using E = ScreensnapEditor;
        // Text goes at the press point (30,40) and a callout's text at the release point (110,90);
        // a callout leaves two objects, and cancelling it still leaves one.
        QTest::newRow("text") << int(E::ToolText) << true << true << 1 << QPointF(30, 40);
        QTest::newRow("text without contrast")
            << int(E::ToolText) << true << false << 1 << QPointF(30, 40);
        QTest::newRow("text cancelled") << int(E::ToolText) << false << true << 0 << QPointF();
        QTest::newRow("callout") << int(E::ToolCallout) << true << true << 2 << QPointF(110, 90);
        QTest::newRow("callout cancelled")
            << int(E::ToolCallout) << false << true << 1 << QPointF();
    }
    void textAndCallout()
    {
        QFETCH(int, tool);
        QFETCH(bool, confirm);
        QFETCH(bool, contrast);
        QFETCH(int, objects);
        QFETCH(QPointF, textAt);
        Editor e;
        e.view.SetTool(tool);
        textTool *dialog = e.view.TextDialog();
        // The drag itself opens the dialog.
        Drag(e.view, QPoint(30, 40), QPoint(110, 90));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->CalloutMode(), tool == ScreensnapEditor::ToolCallout);
        // Angle brackets test that the text is kept as typed.
        dialog->findChild<QPlainTextEdit *>("txtUserText")->setPlainText("Look <here>");
        dialog->findChild<QCheckBox *>("chkContrast")->setChecked(contrast);
        dialog->findChild<QPushButton *>(confirm ? "btnOK" : "btnCancel")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(e.view.ObjectCount(), objects);
        if (!confirm)
            return;
        // The text item is the last object, also for a callout.
        auto *text = dynamic_cast<QMyTextItem *>(e.view.Objects().last());
        QVERIFY(text);
        QCOMPARE(text->Text(), QString("Look <here>"));
        QCOMPARE(text->pos(), textAt);
        // The contrast background has alpha 50; without contrast it is fully transparent.
        QCOMPARE(text->Background().color().alpha(), contrast ? 50 : 0);
        // Red text on its contrast colour, cyan.
        if (contrast)
            QCOMPARE(text->Background().color().rgb(), QColor(0, 255, 255).rgb());
        const QSizeF frame = text->FrameRect().size();
        // A frame of more than 8 pixels each way, so the text does have a box.
        QVERIFY(frame.width() > 8 && frame.height() > 8);
    }

    // A 2x picture is shown at half its pixel size and rendered back at full resolution, pixel
    // for pixel.
    void highDpiKeepsDevicePixels()
    {
        // 400×300 device pixels at ratio 2, 200×150 logical.
        const QPixmap picture = Picture(QSize(400, 300), true, 2);
        Editor e(picture);
        QCOMPARE(e.view.PictureSize(), QSize(200, 150));
        const QImage plain = e.Render();
        QCOMPARE(plain.size(), QSize(400, 300));
        // At full resolution the plain render matches the picture exactly, pixel for pixel.
        QCOMPARE(plain.convertToFormat(QImage::Format_RGB32),
            picture.toImage().convertToFormat(QImage::Format_RGB32));
        e.view.SetTool(ScreensnapEditor::ToolCrop);
        // The crop is in logical coordinates: 100×50 logical from (50,50).
        Drag(e.view, QPoint(50, 50), QPoint(150, 100));
        const QImage cut = e.Render();
        QCOMPARE(cut.size(), QSize(200, 100));
        // Cut pixel (10,10) is picture pixel (50 × 2 + 10, 50 × 2 + 10) = (110,110).
        QCOMPARE(cut.pixel(10, 10), picture.toImage().pixel(110, 110));
    }

    // What the picture leaves uncovered is filled, never left as stale pixels: the half pixel of an
    // odd-sized 2x picture in the render, and a view larger than its picture on screen.
    void uncoveredAreasAreFilled()
    {
        // 201×151 at ratio 2 is 100.5×75.5 logical, leaving half a pixel of the render uncovered.
        Editor odd(Picture(QSize(201, 151), false, 2));
        const QImage render = odd.Render();
        QCOMPARE(render.size(), (QSizeF(odd.view.PictureSize()) * 2).toSize());
        QCOMPARE(QColor(render.pixel(100, 75)), Grey);
        // The last column and the last row lie in that half pixel and must be white.
        QCOMPARE(QColor(render.pixel(render.width() - 1, 10)), QColor(Qt::white));
        QCOMPARE(QColor(render.pixel(10, render.height() - 1)), QColor(Qt::white));

        Editor wide;
        // A view 60×40 larger than its 200×150 picture.
        wide.view.resize(260, 190);
        const QImage shown = wide.view.grab().toImage();
        QCOMPARE(QColor(shown.pixel(100, 75)), Grey);
        const QColor base = wide.view.viewport()->palette().base().color();
        // The right and bottom strips outside the picture show the viewport's base colour.
        QCOMPARE(QColor(shown.pixel(230, 170)), base);
        QCOMPARE(QColor(shown.pixel(100, 170)), base);
    }
};

KW_TEST_MAIN(TestScreensnapEditor)
#include "tst_screensnapeditor.moc"
