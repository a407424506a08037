#pragma once

#include <QGraphicsItemGroup>
#include <QLineF>
#include <QPen>

class QGraphicsLineItem;

// The arrow of a callout: a line with a head at its start point, where the callout points.
class QMyCalloutItem : public QGraphicsItemGroup
{
public:
    QMyCalloutItem(const QPen &pen, int width, QGraphicsItem *parent = nullptr);

    void SetLine(const QPointF &p1, const QPointF &p2);
    QLineF Line() const;
    QPointF EndPoint() const { return Line().p2(); }

private:
    QPen m_pen;
    QGraphicsLineItem *m_main = nullptr;
    QGraphicsLineItem *m_barbs[2] = {};
};
