#pragma once

#include <QGraphicsItemGroup>
#include <QLineF>
#include <QPen>

class QGraphicsLineItem;

// A line with arrow heads: mode 0 none, 1 at the start point ("Starting arrow"), 2 at the end
// point ("Ending arrow"), 3 both.
class QMyLineItem : public QGraphicsItemGroup
{
public:
    QMyLineItem(const QPen &pen, int arrowMode, QGraphicsItem *parent = nullptr);

    void SetLine(const QPointF &p1, const QPointF &p2);
    QLineF Line() const;
    // The two barbs at the start (0, 1) and at the end (2, 3); empty lines where no head is drawn.
    QLineF Barb(int index) const;
    int ArrowMode() const { return m_arrowMode; }

    // A barb of a head at `tip`, turned to `angle` degrees (counter-clockwise).
    static QLineF MakeBarb(const QPointF &tip, qreal angle);

private:
    QPen m_pen;
    int m_arrowMode = 0;
    QGraphicsLineItem *m_main = nullptr;
    QGraphicsLineItem *m_barbs[4] = {};
};
