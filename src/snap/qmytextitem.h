/*
 * Declares the framed text item. Its getters return the values it was built with, and FrameRect
 * gives the frame as SetFont last sized it.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGraphicsItemGroup>
#include <QPen>

// Only declared here; the item holds these children by pointer.
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

// Text in a frame, on a background that may be see-through.
class QMyTextItem : public QGraphicsItemGroup
{
public:
    QMyTextItem(const QString &text, const QColor &textColor, const QPen &framePen,
        const QBrush &background, QGraphicsItem *parent = nullptr);

    void SetFont(const QFont &font);
    QFont Font() const { return m_font; }
    QString Text() const { return m_text; }
    QRectF FrameRect() const;
    QBrush Background() const { return m_background; }

private:
    QString m_text;
    QPen m_textPen;
    QPen m_framePen;
    QBrush m_background;
    // Default-constructed; the constructor applies it before any caller can set another font.
    QFont m_font;
    // Children of the group, made in the constructor and deleted along with the group.
    QGraphicsRectItem *m_frame = nullptr;
    QGraphicsSimpleTextItem *m_textItem = nullptr;
};
