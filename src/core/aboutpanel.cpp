#include "aboutpanel.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

void AboutPanel::Paint(QWidget *about, QLabel *text,
    const RosterAppearance::GROUP_APPEARANCE &group, int scrollBarWidth, const QString &title)
{
    QPainter painter(about);
    painter.fillRect(about->rect(), Qt::white);
    const int rowHeight = 30;
    const int stripWidth = about->width() - scrollBarWidth;
    painter.fillRect(QRect(0, 0, stripWidth, rowHeight), group.background);
    const QPixmap arrow(":/design/groupExpand.png");
    const qreal dpr = arrow.devicePixelRatio();
    const int arrowWidth = int(arrow.width() / dpr);
    painter.drawPixmap(stripWidth - arrowWidth, 0, arrow);
    painter.setPen(group.textColor);
    const QFont font = RosterAppearance::MakeFont(group.font);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textTop = rowHeight / 2 - metrics.height() / 2;
    const QString elided
        = metrics.elidedText(title, Qt::ElideRight, about->width() - arrowWidth - 12);
    painter.drawText(QRect(12, textTop, about->width(), metrics.height()), Qt::AlignLeft, elided);
    const QPixmap logo(":/design/kestrelworkshop_logo.png");
    const QSize logoSize = logo.size() / logo.devicePixelRatio();
    painter.drawPixmap(stripWidth / 2 - logoSize.width() / 2, 40, logo);
    text->setGeometry(10, 40 + logoSize.height() + 10, about->width() - 20,
        qMax(40, about->height() - (50 + logoSize.height()) - 10));
}
