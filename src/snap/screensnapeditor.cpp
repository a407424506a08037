/*
 * Drawing surface over a captured picture: a graphics view whose scene holds the picture as its
 * lowest item and each drawn shape above it. A left press fixes the tool, makes the shape and adds
 * it to the object list; moves reshape it through Drag, and the release finishes callouts, blurs
 * and crops. Undo moves the last object to a redo list, which any new object or crop empties and
 * the destructor deletes. While any shape but a pen stroke is dragged, the view's own updates are
 * off and DraggedArea regions are repainted instead, until EndDrag turns updates back on. Crop
 * swaps the picture for a cut of it and keeps the offset into the original.
 */
#include "screensnapeditor.h"

#include "largeimage.h"
#include "qbluritem.h"
#include "qbrushitem.h"
#include "qmycalloutitem.h"
#include "qmylineitem.h"
#include "qmytextitem.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

Q_LOGGING_CATEGORY(lcSnapEditor, "kw.snap")

namespace {

// Dashed black outline used by the blur and crop bands and by the crop frame.
QPen RubberBandPen()
{
    return QPen(QBrush(Qt::black), 3, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin);
}

// Rectangle spanned by two corners given in any order: (10, 5) and (2, 9) give x 2, y 5, width 8,
// height 4.
QRectF Normalised(const QPointF &a, const QPointF &b)
{
    return QRectF(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qAbs(a.x() - b.x()), qAbs(a.y() - b.y()));
}

// Fills what a picture of `picture` logical pixels at the origin leaves uncovered of `area`.
void FillUncovered(
    QPainter *painter, const QRectF &area, const QSizeF &picture, const QBrush &brush)
{
    // Strip right of the picture, over the area's full height.
    if (area.right() > picture.width())
        painter->fillRect(QRectF(QPointF(picture.width(), area.top()), area.bottomRight()), brush);
    // Strip below the picture, only as far right as the picture's edge, so the corner past both
    // edges is not filled twice; an area lying wholly right of the picture gets nothing here.
    const qreal right = qMin(area.right(), picture.width());
    if (area.bottom() > picture.height() && right > area.left())
        painter->fillRect(
            QRectF(QPointF(area.left(), picture.height()), QPointF(right, area.bottom())), brush);
}

// The pixels a line of `margin` half-width touches, as a run of small boxes along it.
QRegion LineArea(const QLineF &line, int margin)
{
    QRegion area;
    // One box per 48 pixels of length, at least one: a 100 pixel line gives int(100 / 48) + 1 = 3
    // pieces of about 33 pixels each. Short boxes hug a diagonal far more closely than its whole
    // bounding box would.
    const int pieces = qMax(1, int(line.length() / 48) + 1);
    for (int i = 0; i < pieces; ++i) {
        const QPointF a = line.pointAt(qreal(i) / pieces);
        const QPointF b = line.pointAt(qreal(i + 1) / pieces);
        area
            += QRectF(a, b).normalized().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    }
    return area;
}

} // namespace

// m_dpr falls back to 1 when the pixmap reports a ratio of zero or less; every logical size below
// divides by it.
ScreensnapEditor::ScreensnapEditor(const QPixmap &picture, QWidget *parent)
    : QGraphicsView(parent)
    , m_picture(picture)
    , m_dpr(picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1)
{
    setFrameShape(QFrame::NoFrame);
    // Scroll bars are off and scrollContentsBy is empty, so the scene never scrolls and scene and
    // viewport coordinates stay the same.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    setCacheMode(QGraphicsView::CacheNone);
    setMouseTracking(false);
    setRenderHint(QPainter::Antialiasing);
    setAccessibleName(tr("Snap drawing area"));
    // The picture covers the view: no background is filled under it, each pixel is written once.
    setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    m_scene = new QGraphicsScene(this);
    // Without an index, the scene need not re-index an item each time a drag reshapes it.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(m_scene);
    // Logical size: a 2560 by 1440 pixmap at ratio 2 gives 1280 by 720.
    m_size = (QSizeF(picture.size()) / m_dpr).toSize();
    SetPicture(m_picture);
}

textTool *ScreensnapEditor::TextDialog()
{
    // Made on first use: its font list costs more than the rest of the surface.
    if (!m_textDialog) {
        // Parented to the editor but shown as a window of its own.
        m_textDialog = new textTool(this);
        m_textDialog->setWindowFlag(Qt::Window);
        connect(m_textDialog, &textTool::TextEditCompleted, this,
            &ScreensnapEditor::onTextEditComplete);
    }
    return m_textDialog;
}

void ScreensnapEditor::drawBackground(QPainter *painter, const QRectF &rect)
{
    // Only what the picture leaves uncovered (a rounding strip at 2x, or a view larger than a
    // cut) gets the window colour.
    FillUncovered(painter, rect, PictureArea(), viewport()->palette().base());
}

ScreensnapEditor::~ScreensnapEditor()
{
    // Only the redo list is freed here; items still in the scene go with the scene, a child of
    // this view.
    qDeleteAll(m_redo);
}

void ScreensnapEditor::SetPicture(const QPixmap &picture)
{
    // Each call makes a new item, so the old one must be gone first: Crop deletes it, and
    // ResetScene clears the whole scene.
    m_pictureItem = new QGraphicsPixmapItem(picture);
    m_pictureItem->setTransformationMode(Qt::FastTransformation);
    // Z -1000 keeps the picture under the shapes; the rubber bands sit at 1000, above everything.
    m_pictureItem->setZValue(-1000);
    m_scene->addItem(m_pictureItem);
    // The scene rect is m_size, which after a crop is the size of the cut, not of the capture.
    m_scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(m_size)));
}

QPixmap ScreensnapEditor::Cut(const QRect &logical) const
{
    // Logical to device pixels: at ratio 2, (10, 20) sized 100 by 50 becomes (20, 40) sized 200 by
    // 100.
    const QRect device(QPointF(logical.topLeft() * m_dpr).toPoint(),
        QSizeF(QSizeF(logical.size()) * m_dpr).toSize());
    // Cut from m_picture, the full capture, so the rect is measured from its top left.
    QPixmap part = m_picture.copy(device);
    part.setDevicePixelRatio(m_dpr);
    return part;
}

// Gives the region the dragged shape covers, in scene coordinates handed to the viewport as they
// are. The outer part holds everything the shape may paint. The inner part holds no outline
// pixels, so a spot inside both the old and new inner looks the same before and after a move.
ScreensnapEditor::DragArea ScreensnapEditor::DraggedArea() const
{
    // Half the pen, the antialiased edge and the rounding of a curve.
    const int margin = m_pen.width() / 2 + 3;
    const auto box = [margin](const QRectF &r) {
        // The inner part is the box less its margin band; it is empty when the box is too small to
        // have one.
        const QRect outer = r.toAlignedRect().adjusted(-margin, -margin, margin, margin);
        const QRect inner = r.toAlignedRect().adjusted(margin, margin, -margin, -margin);
        return DragArea { QRegion(outer), inner.isValid() ? QRegion(inner) : QRegion() };
    };
    // Maps the item's line into the scene and covers it with LineArea; with heads, it adds a
    // square of reach around each end for the barbs.
    const auto line = [margin](const QGraphicsItem *item, const QLineF &l, bool heads) {
        const QLineF scene(item->mapToScene(l.p1()), item->mapToScene(l.p2()));
        QRegion area = LineArea(scene, margin);
        // The barbs of an arrow head are 16 * sqrt(2) pixels long.
        const int reach = margin + 24;
        if (heads) {
            for (const QPointF &end : { scene.p1(), scene.p2() })
                area += QRect(end.toPoint(), QSize()).adjusted(-reach, -reach, reach, reach);
        }
        return DragArea { area, QRegion() };
    };
    // Goes by the tool the shape was made with, which later SetTool calls do not change.
    switch (m_toolAtPress) {
    case ToolLine:
        // A press with the line tool sets only one of the two, so checking the arrow line first is
        // enough.
        if (m_arrowLine)
            return line(m_arrowLine, m_arrowLine->Line(), true);
        if (m_line)
            return line(m_line, m_line->line(), false);
        break;
    case ToolCallout:
        if (m_callout)
            return line(m_callout, m_callout->Line(), true);
        break;
    case ToolRectangle:
        if (m_rect)
            return box(m_rect->mapRectToScene(m_rect->rect()));
        break;
    case ToolEllipse:
        if (m_ellipse) {
            // A band along the outline, or for a filled one its box less the square inside it:
            // few rectangles, where an exact elliptic region would cost more than it saves.
            const QRectF r = m_ellipse->mapRectToScene(m_ellipse->rect());
            if (m_fill) {
                // Keeps the centred square that fits inside the ellipse: 100 by 100 loses about
                // 14.6 on each side, which leaves 70.7, or 100 / sqrt(2).
                const QRectF inside = r.marginsRemoved(
                    QMarginsF(r.width(), r.height(), r.width(), r.height()) * (1 - M_SQRT1_2) / 2);
                return DragArea { box(r).outer, box(inside).inner };
            }
            QPainterPath path;
            path.addEllipse(r);
            QRegion band;
            // toFillPolygon turns the ellipse into straight segments, and each one is covered like
            // a line.
            const QPolygonF outline = path.toFillPolygon();
            for (int i = 1; i < outline.size(); ++i)
                band += LineArea(QLineF(outline.at(i - 1), outline.at(i)), margin);
            return DragArea { band, QRegion() };
        }
        break;
    case ToolBlur:
    // Blur and crop both drag the rubber band.
    case ToolCrop:
        if (m_band)
            return box(m_band->mapRectToScene(m_band->rect()));
        break;
    default:
        break;
    }
    // With no shape, the area is empty and nothing extra is repainted.
    return {};
}

void ScreensnapEditor::SetTool(int tool)
{
    // Takes effect at the next press; a shape already being dragged keeps m_toolAtPress.
    m_tool = tool;
}

void ScreensnapEditor::SetArrowMode(int mode)
{
    // Read by the line tool at the next press: 0 makes a plain line item, and any other value a
    // QMyLineItem.
    m_arrowMode = mode;
}

QPen ScreensnapEditor::Pen() const
{
    return QPen(QBrush(m_penColor), m_penWidth);
}

void ScreensnapEditor::SetPen(const QColor &color, int width)
{
    // Used from the next press, when m_pen is built; shapes already drawn keep their pen.
    m_penColor = color;
    m_penWidth = width;
}

void ScreensnapEditor::SetFill(bool fill)
{
    // Read at press by the rectangle and the ellipse, and by DraggedArea to size an ellipse's
    // area.
    m_fill = fill;
}

QSize ScreensnapEditor::PictureSize() const
{
    // Logical size of what is shown: the capture, or the cut after a crop.
    return m_size;
}

QSizeF ScreensnapEditor::PictureArea() const
{
    // Can differ from m_size by rounding: a 2561 pixel width at ratio 2 is 1280.5 here, while
    // m_size rounds to 1281, which leaves a half-pixel strip for FillUncovered.
    return QSizeF(m_pictureItem->pixmap().size()) / m_dpr;
}

void ScreensnapEditor::AddObject(QGraphicsItem *item)
{
    // Any new object ends the redo history.
    DropRedo();
    // Added only if not already in the scene, so items the scene already holds are only listed.
    if (!item->scene())
        m_scene->addItem(item);
    m_objects.append(item);
}

void ScreensnapEditor::DropRedo()
{
    qDeleteAll(m_redo);
    m_redo.clear();
}

void ScreensnapEditor::RemoveLastObject()
{
    // Nothing to undo on an empty list. The crop frame is kept only once it is the sole object
    // left; shapes drawn after it are undone first.
    if (m_objects.isEmpty())
        return;
    // The crop frame stays with the picture it frames.
    if (m_cropFrame && m_objects.size() == 1 && m_objects.first() == m_cropFrame)
        return;
    QGraphicsItem *item = m_objects.takeLast();
    m_scene->removeItem(item);
    // Kept alive and owned by the redo list until it is redone or dropped.
    m_redo.append(item);
}

void ScreensnapEditor::RedoLastObject()
{
    // Puts back the most recently undone item; any AddObject or crop since then has emptied the
    // list.
    if (m_redo.isEmpty())
        return;
    QGraphicsItem *item = m_redo.takeLast();
    m_scene->addItem(item);
    m_objects.append(item);
}

void ScreensnapEditor::ResetScene()
{
    DropRedo();
    // Turns normal viewport updates back on and repaints the last drag area before the items go.
    EndDrag();
    m_drawing = false;
    // clear() deletes every item, the picture item included, so each pointer is reset by hand and
    // the picture rebuilt.
    m_scene->clear();
    m_objects.clear();
    m_stroke = nullptr;
    m_line = nullptr;
    m_arrowLine = nullptr;
    m_rect = nullptr;
    m_band = nullptr;
    m_ellipse = nullptr;
    m_callout = nullptr;
    m_cropFrame = nullptr;
    // A cropped snap keeps showing the part it was cut to.
    SetPicture(m_cropped ? Cut(QRect(m_cropOffset, m_size)) : m_picture);
}

void ScreensnapEditor::MoveLastObject(int command, int pixels)
{
    if (m_objects.isEmpty())
        return;
    // Moves the last object by pixels along one axis; an unknown command leaves it in place.
    QGraphicsItem *item = m_objects.last();
    QPointF delta;
    switch (command) {
    case MoveUp:
        delta.setY(-pixels);
        break;
    case MoveDown:
        delta.setY(pixels);
        break;
    case MoveLeft:
        delta.setX(-pixels);
        break;
    case MoveRight:
        delta.setX(pixels);
        break;
    default:
        return;
    }
    item->moveBy(delta.x(), delta.y());
}

void ScreensnapEditor::ResizeLastShape(int command, int pixels)
{
    QRect r;
    // Only when the last press drew a rectangle or an ellipse and that item is still in the object
    // list, not undone.
    if (m_toolAtPress == ToolRectangle && m_rect && m_objects.contains(m_rect))
        r = m_rect->rect().toRect();
    else if (m_toolAtPress == ToolEllipse && m_ellipse && m_objects.contains(m_ellipse))
        r = m_ellipse->rect().toRect();
    else
        return;
    // One past the edge: left 0 and width 40 give 40, so WidthDec by 10 leaves a width of 30.
    int right = r.left() + r.width();
    int bottom = r.top() + r.height();
    switch (command) {
    case HeightDec:
        bottom -= pixels;
        break;
    case HeightInc:
        bottom += pixels;
        break;
    case WidthDec:
        right -= pixels;
        break;
    case WidthInc:
        right += pixels;
        break;
    default:
        return;
    }
    // The new rect always starts at 0, 0 in item coordinates and keeps only the new width and
    // height, each held at 0 or more.
    const QRectF next(0, 0, qMax(0, right - r.left()), qMax(0, bottom - r.top()));
    if (m_toolAtPress == ToolRectangle)
        m_rect->setRect(next);
    else
        m_ellipse->setRect(next);
}

void ScreensnapEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only the left button gets here; the tool and a fresh pen are fixed for the whole drag.
    m_drawing = true;
    m_toolAtPress = m_tool;
    // Round caps and bevel joins for every shape; DraggedArea takes its margin from this pen's
    // width.
    m_pen = QPen(QBrush(m_penColor), m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    m_pressPoint = event->pos();
    m_movePoint = m_pressPoint;
    const QPointF at = mapToScene(m_pressPoint);
    switch (m_tool) {
    case ToolPen:
        m_stroke = new QBrushItem(m_pen);
        m_stroke->AddPoint(at);
        AddObject(m_stroke);
        break;
    case ToolLine:
        m_line = nullptr;
        m_arrowLine = nullptr;
        // Mode 0 makes a plain line item, and any other mode an arrow line.
        if (m_arrowMode == 0) {
            m_line = new QGraphicsLineItem;
            m_line->setPen(m_pen);
            m_line->setPos(at);
            AddObject(m_line);
        } else {
            m_arrowLine = new QMyLineItem(m_pen, m_arrowMode);
            m_arrowLine->setPos(at);
            AddObject(m_arrowLine);
        }
        // Shapes sit at the press point and are drawn in their own coordinates, so the drag starts
        // at the origin.
        m_startPoint = QPointF(0, 0);
        break;
    case ToolRectangle:
        m_rect = new QGraphicsRectItem;
        m_rect->setPen(m_pen);
        // A filled shape uses the pen's colour as its brush.
        if (m_fill)
            m_rect->setBrush(m_pen.brush());
        m_rect->setPos(at);
        m_startPoint = QPointF(0, 0);
        AddObject(m_rect);
        break;
    case ToolEllipse:
        m_ellipse = new QGraphicsEllipseItem;
        m_ellipse->setPen(m_pen);
        if (m_fill)
            m_ellipse->setBrush(m_pen.brush());
        m_ellipse->setPos(at);
        m_startPoint = QPointF(0, 0);
        AddObject(m_ellipse);
        break;
    case ToolText:
        // Text goes at the press point in scene coordinates; no drag follows, so drawing stops
        // here.
        m_startPoint = at;
        m_drawing = false;
        OpenTextDialog(false);
        break;
    case ToolCallout:
        m_callout = new QMyCalloutItem(m_pen, m_penWidth);
        m_callout->setPos(at);
        m_startPoint = QPointF(0, 0);
        AddObject(m_callout);
        break;
    case ToolBlur:
    case ToolCrop:
        // Not added as an object: the band is removed on release and is never undone or redone.
        m_band = new QGraphicsRectItem;
        m_band->setPen(RubberBandPen());
        m_band->setBrush(Qt::transparent);
        m_band->setPos(at);
        m_band->setZValue(1000);
        m_scene->addItem(m_band);
        m_startPoint = QPointF(0, 0);
        break;
    default:
        // An unknown tool starts no drag.
        m_drawing = false;
        break;
    }
    // A shape being dragged repaints what it leaves and what it covers anew, not its whole box:
    // a line across a large picture would repaint the picture at every step.
    if (m_drawing && m_toolAtPress != ToolPen) {
        // Updates stay off until EndDrag; the area covered at press is kept, so it is repainted
        // once the shape moves.
        setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
        m_dragArea = DraggedArea();
    }
}

void ScreensnapEditor::EndDrag()
{
    // Only a drag that turned updates off is undone, so a second call changes nothing.
    if (viewportUpdateMode() == QGraphicsView::NoViewportUpdate) {
        viewport()->update(m_dragArea.outer);
        setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    }
    m_dragArea = {};
}

void ScreensnapEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drawing)
        return;
    // With updates off, repaints the old and new areas together, less the part inside both inner
    // regions, and keeps the new area for the next move.
    if (viewportUpdateMode() == QGraphicsView::NoViewportUpdate) {
        Drag(mapToScene(event->pos()), event->pos());
        const DragArea now = DraggedArea();
        viewport()->update(
            (m_dragArea.outer + now.outer) - (m_dragArea.inner.intersected(now.inner)));
        m_dragArea = now;
        return;
    }
    Drag(mapToScene(event->pos()), event->pos());
}

// End points are mapped into the item's coordinates, with the item at the press point: a press at
// (100, 50) and a move to (130, 90) give an end point of (30, 40).
void ScreensnapEditor::Drag(const QPointF &at, const QPoint &viewAt)
{
    switch (m_toolAtPress) {
    case ToolPen:
        m_stroke->AddPoint(at);
        break;
    case ToolLine:
        if (m_arrowLine) {
            m_endPoint = m_arrowLine->mapFromScene(at);
            m_arrowLine->SetLine(m_startPoint, m_endPoint);
        } else if (m_line) {
            m_endPoint = m_line->mapFromScene(at);
            m_line->setLine(QLineF(m_startPoint, m_endPoint));
        }
        break;
    case ToolRectangle:
        m_endPoint = m_rect->mapFromScene(at);
        m_rect->setRect(Normalised(m_startPoint, m_endPoint));
        break;
    case ToolEllipse:
        m_endPoint = m_ellipse->mapFromScene(at);
        m_ellipse->setRect(Normalised(m_startPoint, m_endPoint));
        break;
    case ToolCallout:
        m_endPoint = m_callout->mapFromScene(at);
        m_callout->SetLine(m_startPoint, m_endPoint);
        break;
    case ToolBlur:
    case ToolCrop:
        if (m_band) {
            m_endPoint = m_band->mapFromScene(at);
            m_band->setRect(Normalised(m_startPoint, m_endPoint));
            // Only the band keeps the view position; Blur and Crop measure from m_pressPoint to
            // it.
            m_movePoint = viewAt;
        }
        break;
    default:
        break;
    }
}

void ScreensnapEditor::mouseReleaseEvent(QMouseEvent *event)
{
    // A right release asks for the context menu at the view position; only a left release ends a
    // drag.
    if (event->button() == Qt::RightButton)
        emit ContextMenuRequest(event->pos());
    if (event->button() != Qt::LeftButton || !m_drawing)
        return;
    // Repaints the last drag area and turns updates back on before the tool finishes.
    EndDrag();
    switch (m_toolAtPress) {
    case ToolCallout:
        OpenTextDialog(true);
        break;
    case ToolBlur:
        Blur();
        break;
    case ToolCrop:
        Crop();
        break;
    default:
        break;
    }
    m_drawing = false;
}

// Empty, so the view never scrolls and scene and viewport coordinates stay the same.
void ScreensnapEditor::scrollContentsBy(int, int) { }

// Shows the one text dialog, reset each time; the finished text arrives through
// onTextEditComplete.
void ScreensnapEditor::OpenTextDialog(bool callout)
{
    TextDialog();
    m_textDialog->Reset();
    // Text stays readable when the highlighter is on.
    QColor textColor = m_penColor;
    // Full alpha, since the pen colour may be see-through.
    textColor.setAlpha(255);
    m_textDialog->SetTextColor(textColor);
    if (callout)
        m_textDialog->SetCalloutMode();
    m_textDialog->show();
    m_textDialog->raise();
    m_textDialog->activateWindow();
}

void ScreensnapEditor::onTextEditComplete(textTool::TEXT_PROPERTY text, bool isCalloutMode)
{
    // Where the dialog gave no colour, the background falls back to the text colour, and then to
    // the pen colour.
    QColor background = text.background;
    if (!background.isValid())
        background = text.color.isValid() ? text.color : m_penColor;
    // With contrast, the background gets alpha 50 of 255; without it, the background is fully
    // see-through.
    background.setAlpha(text.contrast ? 50 : 0);
    auto *item = new QMyTextItem(text.text, text.color.isValid() ? text.color : m_penColor,
        QPen(QBrush(m_penColor), m_penWidth), QBrush(background));
    item->SetFont(text.font);
    // A callout's text goes at its end point in scene coordinates, but only while that callout is
    // still an object; otherwise it goes at the last text press point.
    if (isCalloutMode && m_callout && m_objects.contains(m_callout))
        item->setPos(m_callout->mapToScene(m_callout->EndPoint()));
    else
        item->setPos(m_startPoint);
    AddObject(item);
}

void ScreensnapEditor::Blur()
{
    // The band goes first, whether or not a blur follows.
    if (m_band) {
        m_scene->removeItem(m_band);
        delete m_band;
        m_band = nullptr;
    }
    // View coordinates from the press to the last move; they match the scene, since the view never
    // scrolls.
    const QRect r = Normalised(m_pressPoint, m_movePoint).toRect();
    if (r.width() < 1 || r.height() < 1)
        return;
    // Only the part over the picture: a band dragged past its edge keeps its place.
    const QRect logical = r.translated(m_cropOffset);
    // After a crop at offset (200, 100), a band at (10, 10) sized 50 by 20 at ratio 2 becomes
    // device (420, 220) sized 100 by 40, then is clipped to the full capture.
    const QRect device = QRect(QPointF(logical.topLeft() * m_dpr).toPoint(),
        QSizeF(QSizeF(logical.size()) * m_dpr).toSize())
                             .intersected(QRect(QPoint(), m_picture.size()));
    if (device.isEmpty())
        return;
    // Worked out off this thread; the item shows a coarser blur until then.
    auto *item = new QBlurItem(m_picture.toImage(), device, m_dpr, 10);
    // The item goes at the clipped rect's logical top left, moved back by the crop offset into the
    // shown part's coordinates.
    item->setPos(QPointF(device.topLeft()) / m_dpr - QPointF(m_cropOffset));
    AddObject(item);
}

void ScreensnapEditor::Crop()
{
    // Cuts the shown part down to the band: every object and the redo list go, a new cut replaces
    // the picture, and the window shrinks to it.
    if (m_band) {
        m_scene->removeItem(m_band);
        delete m_band;
        m_band = nullptr;
    }
    const QRect r = Normalised(m_pressPoint, m_movePoint).toRect();
    // A click without a drag would leave nothing to show.
    if (r.width() < 4 || r.height() < 4) {
        qCDebug(lcSnapEditor) << "Crop ignored, area too small:" << r;
        return;
    }
    DropRedo();
    // Deleted outright, not kept for undo.
    for (QGraphicsItem *item : qAsConst(m_objects)) {
        m_scene->removeItem(item);
        delete item;
    }
    m_objects.clear();
    m_stroke = nullptr;
    m_line = nullptr;
    m_arrowLine = nullptr;
    m_rect = nullptr;
    m_ellipse = nullptr;
    m_callout = nullptr;
    // The old picture item is deleted before SetPicture adds the new one.
    m_scene->removeItem(m_pictureItem);
    delete m_pictureItem;
    // Offsets add up: a crop at (5, 5) after one at (200, 100) cuts from (205, 105) of the
    // capture.
    m_cropOffset += r.topLeft();
    m_size = r.size();
    SetPicture(Cut(QRect(m_cropOffset, m_size)));

    QWidget *surface = window();
    if (surface != this) {
        // The top-level window moves by the cut's offset and takes the cut's size.
        surface->setGeometry(QRect(surface->geometry().topLeft() + r.topLeft(), r.size()));
    }
    resize(r.size());
    m_cropFrame = new QGraphicsRectItem(0, 0, r.width() - 3, r.height() - 3);
    m_cropFrame->setPen(RubberBandPen());
    m_cropFrame->setBrush(Qt::transparent);
    // Added as an object, so it is first in the new list and RemoveLastObject keeps it.
    AddObject(m_cropFrame);
    if (surface != this)
        surface->raise();
    m_cropped = true;
    emit ScreenCrop(m_cropped);
}

// Paints the shown part and its shapes into a new pixmap at the picture's ratio, with the crop
// frame hidden meanwhile.
QPixmap ScreensnapEditor::RenderPicture()
{
    // Every blur finished: the result never holds a stand-in.
    for (QGraphicsItem *item : qAsConst(m_objects)) {
        if (auto *blur = qgraphicsitem_cast<QBlurItem *>(item))
            blur->WaitForFinished();
    }
    const QSizeF size(m_size);
    // Painted straight into the result's format: the picture covers it, no clear or conversion.
    QImage image = LargeImage::Create((size * m_dpr).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(m_dpr);
    // The crop frame is for the screen only: it is hidden while the scene is painted, then shown
    // again.
    const bool frameShown = m_cropFrame && m_cropFrame->isVisible();
    if (frameShown)
        m_cropFrame->setVisible(false);
    {
        // The painter lives in its own block, so it ends before the frame comes back and the image
        // is turned into a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(QPointF(0, 0), size);
        // Any strip the pixmap leaves uncovered comes out white here, not in the window colour.
        FillUncovered(&painter, QRectF(QPointF(0, 0), QSizeF(image.size()) / m_dpr), PictureArea(),
            Qt::white);
        // Maps the scene from 0, 0 to m_size onto the same logical area of the image.
        m_scene->render(&painter, area, area);
    }
    if (frameShown)
        m_cropFrame->setVisible(true);
    return QPixmap::fromImage(std::move(image));
}
