#pragma once

#include "qmylineitem.h"

// The arrow of a callout: a line with a head at its start point, where the callout points; the
// text box goes at its end point.
class QMyCalloutItem : public QMyLineItem
{
public:
    QMyCalloutItem(const QPen &pen, int width, QGraphicsItem *parent = nullptr);

    QPointF EndPoint() const { return Line().p2(); }

private:
    static QPen CalloutPen(const QPen &pen, int width);
};
