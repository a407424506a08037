/*
 * Callout arrow: a line in arrow mode 1, drawn with a round-capped pen of the given width.
 */
#include "qmycalloutitem.h"

QMyCalloutItem::QMyCalloutItem(const QPen &pen, int width, QGraphicsItem *parent)
    : QMyLineItem(CalloutPen(pen, width), 1, parent)
{ }

QPen QMyCalloutItem::CalloutPen(const QPen &pen, int width)
{
    QPen out(pen);
    out.setWidth(width);
    out.setCapStyle(Qt::RoundCap);
    return out;
}
