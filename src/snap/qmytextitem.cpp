/*
 * Shows text in a frame built from a rectangle child and a simple text child. SetFont sizes the
 * frame to the text and must run after each font change; the constructor runs it once with the
 * default font.
 */
#include "qmytextitem.h"

#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>

QMyTextItem::QMyTextItem(const QString &text, const QColor &textColor, const QPen &framePen,
    const QBrush &background, QGraphicsItem *parent)
    : QGraphicsItemGroup(parent)
    , m_text(text)
    , m_textPen(textColor)
    , m_framePen(framePen)
    , m_background(background)
{
    m_frame = new QGraphicsRectItem;
    m_frame->setPen(m_framePen);
    m_frame->setBrush(m_background);
    addToGroup(m_frame);
    m_textItem = new QGraphicsSimpleTextItem(text);
    m_textItem->setBrush(textColor);
    m_textItem->setPos(4, 4);
    addToGroup(m_textItem);
    SetFont(m_font);
}

void QMyTextItem::SetFont(const QFont &font)
{
    m_font = font;
    m_textItem->setFont(font);
    // The text keeps a 4 pixel margin inside its frame.
    const QSizeF size = m_textItem->boundingRect().size();
    m_frame->setRect(0, 0, size.width() + 8, size.height() + 8);
    // Taken out of the group and put back, so the group takes in the frame's new bounds; the
    // negative Z then keeps the frame behind the text.
    removeFromGroup(m_frame);
    addToGroup(m_frame);
    m_frame->setZValue(-1);
}

QRectF QMyTextItem::FrameRect() const
{
    return m_frame->rect();
}
