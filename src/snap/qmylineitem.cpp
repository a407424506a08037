/*
 * Draws a line with up to two arrow heads from five child line items: the main line and four
 * barbs. All five are made once in the constructor and reset on every SetLine. Barbs that the
 * arrow mode does not want become empty lines instead of being removed, so Barb always has four
 * items to read.
 */
#include "qmylineitem.h"

#include <QGraphicsLineItem>

QMyLineItem::QMyLineItem(const QPen &pen, int arrowMode, QGraphicsItem *parent)
    : QGraphicsItemGroup(parent)
    , m_pen(pen)
    , m_arrowMode(arrowMode)
{
    m_main = new QGraphicsLineItem;
    m_main->setPen(pen);
    addToGroup(m_main);
    for (auto &barb : m_barbs) {
        barb = new QGraphicsLineItem;
        barb->setPen(pen);
        addToGroup(barb);
    }
}

QLineF QMyLineItem::MakeBarb(const QPointF &tip, qreal angle)
{
    // A 16 by 16 offset gives a barb about 22.6 pixels long; setAngle keeps that length and only
    // turns it.
    QLineF barb(tip, tip + QPointF(16, 16));
    barb.setAngle(angle);
    return barb;
}

void QMyLineItem::SetLine(const QPointF &p1, const QPointF &p2)
{
    const QLineF main(p1, p2);
    m_main->setLine(main);
    const qreal angle = main.angle();
    const bool atStart = m_arrowMode == 1 || m_arrowMode == 3;
    const bool atEnd = m_arrowMode == 2 || m_arrowMode == 3;
    // Start barbs lie 30 degrees either side of the line's direction (angle + 330 is angle - 30),
    // so they open toward p2 and the head points at p1. End barbs at 150 degrees open back toward
    // p1.
    m_barbs[0]->setLine(atStart ? MakeBarb(p1, angle + 330) : QLineF());
    m_barbs[1]->setLine(atStart ? MakeBarb(p1, angle - 330) : QLineF());
    m_barbs[2]->setLine(atEnd ? MakeBarb(p2, angle + 150) : QLineF());
    m_barbs[3]->setLine(atEnd ? MakeBarb(p2, angle - 150) : QLineF());
}

QLineF QMyLineItem::Line() const
{
    return m_main->line();
}

QLineF QMyLineItem::Barb(int index) const
{
    // An index outside 0 to 3 gives an empty line instead of reading past the array.
    return index >= 0 && index < 4 ? m_barbs[index]->line() : QLineF();
}
