#include "qbrushitem.h"

#include <QGraphicsLineItem>

QBrushItem::QBrushItem(const QPen &pen, QGraphicsItem *parent)
    : QGraphicsItemGroup(parent)
    , m_pen(pen)
{ }

void QBrushItem::AddPoint(const QPointF &point)
{
    const QPointF from = m_lines.isEmpty() ? point : m_lines.last()->line().p2();
    auto *line = new QGraphicsLineItem(QLineF(from, point));
    line->setPen(m_pen);
    // Joined as a child without repainting the whole stroke: a long stroke over a large picture
    // would otherwise cost more with every point.
    line->setParentItem(this);
    m_bounds |= line->boundingRect();
    m_lines.append(line);
}

void QBrushItem::SetPen(const QPen &pen)
{
    m_pen = pen;
    for (QGraphicsLineItem *line : qAsConst(m_lines))
        line->setPen(pen);
}

QRectF QBrushItem::boundingRect() const
{
    return m_bounds;
}
