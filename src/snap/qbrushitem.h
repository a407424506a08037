#pragma once

#include <QGraphicsItemGroup>
#include <QPen>

class QGraphicsLineItem;

// A pen stroke: a run of short lines joined end to end.
class QBrushItem : public QGraphicsItemGroup
{
public:
    explicit QBrushItem(const QPen &pen, QGraphicsItem *parent = nullptr);

    void AddPoint(const QPointF &point);
    void SetPen(const QPen &pen);
    QPen Pen() const { return m_pen; }
    int LineCount() const { return m_lines.size(); }
    QRectF boundingRect() const override;

private:
    QPen m_pen;
    QRectF m_bounds;
    QList<QGraphicsLineItem *> m_lines;
};
