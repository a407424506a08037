#pragma once

#include "texttool.h"

#include <QColor>
#include <QGraphicsView>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRegion>

class QBrushItem;
class QGraphicsEllipseItem;
class QGraphicsItem;
class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QMyCalloutItem;
class QMyLineItem;

// The drawing area of a snap: the captured picture and the annotations drawn over it, newest
// last. Scene coordinates are the view's logical pixels, the picture's top left at (0, 0).
class ScreensnapEditor : public QGraphicsView
{
    Q_OBJECT

public:
    enum TOOL {
        ToolPen = 0,
        ToolLine = 1,
        ToolRectangle = 2,
        ToolEllipse = 3,
        ToolText = 4,
        ToolCallout = 5,
        ToolBlur = 6,
        ToolCrop = 7
    };
    // Surface commands that move or resize the newest object.
    enum COMMAND {
        MoveUp = 15,
        MoveDown = 16,
        MoveLeft = 17,
        MoveRight = 18,
        HeightDec = 19,
        HeightInc = 20,
        WidthDec = 21,
        WidthInc = 22
    };

    // `picture` carries the screen's device pixel ratio: it is drawn at device pixels.
    explicit ScreensnapEditor(const QPixmap &picture, QWidget *parent = nullptr);
    ~ScreensnapEditor() override;

    void SetTool(int tool);
    int Tool() const { return m_tool; }
    void SetArrowMode(int mode);
    int ArrowMode() const { return m_arrowMode; }
    QPen Pen() const;
    void SetPen(const QColor &color, int width);
    void SetFill(bool fill);
    bool Fill() const { return m_fill; }

    void RemoveLastObject();
    // Puts back what the last undo removed; anything newly drawn ends the redo chain.
    void RedoLastObject();
    bool CanRedo() const { return !m_redo.isEmpty(); }
    void ResetScene();
    void MoveLastObject(int command, int pixels);
    void ResizeLastShape(int command, int pixels);
    int ObjectCount() const { return m_objects.size(); }
    QList<QGraphicsItem *> Objects() const { return m_objects; }
    bool IsCropped() const { return m_cropped; }
    // The visible picture with every annotation, without the crop frame, at device pixels.
    QPixmap RenderPicture();
    // The picture's size in logical pixels (the cropped part after a crop).
    QSize PictureSize() const;
    textTool *TextDialog();

signals:
    void ContextMenuRequest(QPoint pos);
    void ScreenCrop(bool crop);

public slots:
    void onTextEditComplete(textTool::TEXT_PROPERTY text, bool isCalloutMode);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    // What a dragged shape paints: `outer` holds all of it, `inner` the part that stays the same
    // colour while the shape changes (empty inside an outline, the fill inside a filled one).
    struct DragArea
    {
        QRegion outer;
        QRegion inner;
    };
    DragArea DraggedArea() const;
    void Drag(const QPointF &at, const QPoint &viewAt);
    void EndDrag();
    void AddObject(QGraphicsItem *item);
    void DropRedo();
    void SetPicture(const QPixmap &picture);
    QPixmap Cut(const QRect &logical) const;
    // The logical area the picture item covers (a half pixel more or less than PictureSize()).
    QSizeF PictureArea() const;
    void OpenTextDialog(bool callout);
    void Blur();
    void Crop();

    QPixmap m_picture;
    qreal m_dpr = 1;
    QGraphicsScene *m_scene = nullptr;
    QGraphicsPixmapItem *m_pictureItem = nullptr;
    QList<QGraphicsItem *> m_objects;
    QList<QGraphicsItem *> m_redo;
    int m_tool = ToolPen;
    int m_toolAtPress = ToolPen;
    QColor m_penColor = Qt::red;
    int m_penWidth = 1;
    bool m_fill = true;
    int m_arrowMode = 0;
    bool m_drawing = false;
    bool m_cropped = false;
    QPoint m_cropOffset;
    QSize m_size;
    QPointF m_startPoint;
    QPointF m_endPoint;
    QPoint m_pressPoint;
    QPoint m_movePoint;
    QPen m_pen;
    DragArea m_dragArea;

    QBrushItem *m_stroke = nullptr;
    QGraphicsLineItem *m_line = nullptr;
    QMyLineItem *m_arrowLine = nullptr;
    QGraphicsRectItem *m_rect = nullptr;
    QGraphicsRectItem *m_band = nullptr;
    QGraphicsEllipseItem *m_ellipse = nullptr;
    QMyCalloutItem *m_callout = nullptr;
    QGraphicsRectItem *m_cropFrame = nullptr;
    textTool *m_textDialog = nullptr;
};
