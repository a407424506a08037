#include "qmycalloutitem.h"

#include "qmylineitem.h"

#include <QGraphicsLineItem>

QMyCalloutItem::QMyCalloutItem(const QPen &pen, int width, QGraphicsItem *parent)
    : QGraphicsItemGroup(parent)
    , m_pen(pen)
{
    m_pen.setWidth(width);
    m_pen.setCapStyle(Qt::RoundCap);
    m_main = new QGraphicsLineItem;
    m_main->setPen(m_pen);
    addToGroup(m_main);
    for (auto &barb : m_barbs) {
        barb = new QGraphicsLineItem;
        barb->setPen(m_pen);
        addToGroup(barb);
    }
}

void QMyCalloutItem::SetLine(const QPointF &p1, const QPointF &p2)
{
    const QLineF main(p1, p2);
    m_main->setLine(main);
    m_barbs[0]->setLine(QMyLineItem::MakeBarb(p1, main.angle() + 330));
    m_barbs[1]->setLine(QMyLineItem::MakeBarb(p1, main.angle() - 330));
}

QLineF QMyCalloutItem::Line() const
{
    return m_main->line();
}
